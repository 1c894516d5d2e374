#pragma once
// Terrivo's modal import dialog: one import from choosing the DXF survey to
// making the mesh. Every change a user makes goes through Changed to
// UpdateAll, which re-plans the mesh, rebuilds the previews' scene and runs
// the ordered checks behind the message bar and the make-mesh button.
//
// The behaviour is split by area over several files: TerrivoDialog.cpp
// (items, layout, close rules, buttons), TerrivoDialogFile.cpp (settings,
// file, recent files, project settings), TerrivoDialogLayers.cpp (the layer
// list), TerrivoDialogUpdate.cpp (the pipeline and its checks),
// TerrivoDialogPlacement.cpp, TerrivoDialogTrim.cpp, TerrivoDialogMake.cpp and
// TerrivoDialogPointer.cpp (drawing, pointer, pop-ups) and
// TerrivoDialogTips.cpp (tooltips).
#include <array>
#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "dg/DG.h"
#include "trv/DxfParser.h"
#include "trv/LayerTable.h"
#include "trv/MeshPlan.h"
#include "trv/PathNames.h"
#include "trv/PreviewScene.h"
#include "trv/Store.h"
#include "trv/Surface.h"
#include "trv/SurveyFrame.h"
#include "trv/Trim.h"
#include "trv/ui/DialogArt.h"
#include "trv/ui/View3D.h"

namespace Trv {

// The dialog's working copy of the stored options.
struct DialogSettings {
    bool showPoints = true;
    bool showLines = true;
    bool showPolylines = true;
    bool showSymbols = false;
    bool swapXY = false;
    bool ignoreZeroZ = true;
    bool ignoreFarZ = false;
    int placement = 0;  // 0 Automatic, 1 Offset, 2 Survey Point
    std::string offsetX = "0";
    std::string offsetY = "0";
    std::string offsetZ = "0";
    int sort = 0;  // LayerSort
    bool sortReversed = false;
    bool trimBays = false;
    double trimMaxEdge = 0.0;  // metres, 0 automatic
    int trimMinAngle = 0;      // degrees
};

// Texts shared by the dialog's parts.
// Reads a typed number: blanks and tabs trimmed, a decimal comma and the minus
// sign U+2212 accepted, the whole text one number; empty reads as 0. On
// failure, or for a result that is not finite, value is left untouched.
bool ReadDouble(const std::string& text, double& value);
// "%.*f" of the value.
std::string FixedText(double value, int decimals);
std::string ToUtf8(const GS::UniString& text);
// The bytes as valid UTF-8: each byte that does not start a well-formed
// sequence becomes U+FFFD.
std::string DisplayUtf8(const std::string& bytes);
// The file's name in curly quotation marks, as the dialog's texts name it.
std::string QuotedFileName(const std::string& path);
// What the dialog says of a survey whose ENTITIES section is cut short.
std::string CutShortText(const std::string& path);
// What it says of the points a survey's reader left out because a coordinate
// or height of theirs is no number (how many, and the first one's line).
std::string LeftOutText(const std::string& path, const DxfParser& parser);

class TerrivoDialog : public DG::ModalDialog,
                      public DG::PanelObserver,
                      public DG::ButtonItemObserver,
                      public DG::ListBoxObserver,
                      public DG::CheckItemObserver,
                      public DG::RadioItemObserver,
                      public DG::PopUpObserver,
                      public DG::UserItemObserver,
                      public DG::TextEditBaseObserver,
                      public DG::BarControlObserver {
public:
    static constexpr GSResID ResourceId = 31300;

    // Item numbers of resource 31300.
    enum Item : short {
        kMakeMesh = 1,
        kCancel = 2,
        kFileBar = 3,
        kFileCard = 4,
        kOpen = 5,
        kRecent = 6,
        kLayersBar = 7,
        kShowPoints = 9,
        kShowLines = 10,
        kShowPolylines = 11,
        kTickAll = 12,
        kTickNone = 13,
        kLayerList = 14,
        kOptionsBar = 15,
        kSwapXY = 16,
        kIgnoreZeroZ = 17,
        kIgnoreFarZ = 18,
        kPlacementBar = 19,
        kAutomatic = 20,
        kOffset = 21,
        kSurveyPoint = 22,
        kOffsetX = 24,
        kOffsetY = 27,
        kOffsetZ = 30,
        kBadOffsetMark = 32,
        kPlacementNote = 33,
        kUnitMark = 34,
        kUnitHint = 35,
        kPreviewBar = 36,
        kTopView = 37,
        kView3D = 38,
        kMessageBar = 40,
        kGuide = 41,
        kShowSymbols = 42,
        kTopCaption = 43,
        kTopZoomOut = 44,
        kTopZoomIn = 45,
        kTopWhole = 46,
        k3DCaption = 47,
        kTurnLeft = 48,
        kTurnRight = 49,
        k3DZoomOut = 50,
        k3DZoomIn = 51,
        k3DWhole = 52,
        kViewMode = 53,
        kTrimBays = 54,
        kMaxEdgeCaption = 55,
        kMaxEdge = 56,
        kMaxEdgeValue = 57,
        kMinAngleCaption = 58,
        kMinAngle = 59,
        kMinAngleValue = 60,
        kPickOrigin = 61
    };
    static constexpr short kItemCount = 61;
    static constexpr short kMinWidth = 1080;
    static constexpr short kMinHeight = 680;

    enum LoadState : int { kNoFile = 0, kLoaded = 1, kUnreadable = 2, kNoEntities = 3 };

    // The survey point last picked as the project origin.
    struct PickedOrigin {
        bool valid = false;
        bool swapXY = false;
        std::string layerName;
        MeshPoint point;
        std::string textX, textY, textZ;
    };

    TerrivoDialog(Store& store, const std::string& path);
    ~TerrivoDialog() override;

    // The message of the mesh made; empty until one is made.
    const std::string& ResultText() const { return resultText; }

    // What tests and the previews read.
    const DialogSettings& Settings() const { return settings; }
    int CurrentLoadState() const { return loadState; }
    const DxfParser& Parser() const { return parser; }
    const LayerTable& Layers() const { return layers; }
    const MeshPlan& CurrentPlan() const { return plan; }
    const DialogArt::PreviewScene& Scene() const { return scene; }
    const DialogArt::PreviewView& View() const { return view; }
    DialogArt::Severity CurrentSeverity() const { return severity; }
    const GS::UniString& Message() const { return message; }
    bool IsReady() const { return ready; }
    int PinnedLayer() const { return pinnedLayer; }
    int ListHoverLayer() const { return listHoverLayer; }
    short TintedRow() const { return tintedRow; }
    // Subtitles of the section bars as drawn.
    GS::UniString LayersNote() const;
    GS::UniString OptionsNote() const;
    GS::UniString PreviewNote() const;
    DialogArt::CardContent FileCard() const;

    // Panel and item events.
    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelResized(const DG::PanelResizeEvent& ev) override;
    void PanelResizeExited(const DG::PanelResizeExitEvent& ev) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void PanelClosed(const DG::PanelCloseEvent& ev) override;
    void PanelHotkeyPressed(const DG::PanelHotKeyEvent& ev, bool* processed) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;
    void TextEditChanged(const DG::TextEditChangeEvent& ev) override;
    void ItemToolTipRequested(const DG::ItemHelpEvent& ev, GS::UniString* toolTip) override;
    void ItemMouseExited(const DG::ItemMouseExitEvent& ev) override;
    void ListBoxClicked(const DG::ListBoxClickEvent& ev) override;
    void ListBoxMouseMoved(const DG::ListBoxMouseMoveEvent& ev) override;
    void ListBoxHeaderItemClicked(const DG::ListBoxHeaderItemClickEvent& ev) override;
    void PopUpChanged(const DG::PopUpChangeEvent& ev) override;
    void BarControlChanged(const DG::BarControlChangeEvent& ev) override;
    void BarControlTracked(const DG::BarControlTrackEvent& ev) override;
    void UserItemUpdate(const DG::UserItemUpdateEvent& ev) override;
    void UserItemMouseDown(const DG::UserItemMouseDownEvent& ev, bool* processed) override;
    void UserItemMouseMoved(const DG::UserItemMouseMoveEvent& ev, bool* processed) override;
    void UserItemMouseExited(const DG::UserItemMouseExitEvent& ev) override;

private:
    // Items, layout and lifecycle.
    void ApplyLayout();
    void Place(short item, short x, short y, short width, short height);
    void Changed();
    void UpdateViewControls();
    void RedrawPreviews();
    void EndPickMode();

    // File, settings and recent files.
    void LoadSettings();
    void ApplySettingsToControls();
    void SaveSettings();
    void PopulateRecentPopup();
    void BrowseForFile();
    void LoadFile(const std::string& path);
    void ReadProjectSettings();

    // Layer list.
    void SetupLayerList();
    void PopulateLayerList();
    void RecountLayers();
    void RebuildLayerRows();
    void RefreshRow(short row);
    void PaintRowBackground(short row);
    void ApplyShowButtons();
    void UpdateSortArrows();
    short ColumnAt(const DG::ListBoxClickEvent& ev) const;
    short RowOfLayer(int layer) const;
    bool SetHighlight();
    void SetPinned(int layer);
    void ShowTypeChanged(int type, bool on);
    // The host switched between light and dark: the rows' colours again.
    void AppearanceChanged();

    // Update pipeline and checks.
    void UpdateAll();
    bool IsEntityAccepted(const DxfEntity& entity) const;
    std::vector<DxfEntity> AcceptedEntities() const;
    MeshBuildParams MakeParams(double offsetX, double offsetY, double offsetZ) const;
    void BuildScene();
    void Validate();

    // Placement controls and origin picking.
    void UpdatePlacementControls();
    void ReadOffsetFields();
    void UpdatePickNote();
    void PickOrigin(int index);
    void SetEditText(DG::TextEdit& field, const std::string& text);

    // Trimming controls.
    void UpdateTrimControls();
    void ApplyTrim();
    void TrimSliderMoved(short item);

    // Making the mesh.
    void GenerateMesh();

    // Drawn items, pointer, pop-ups, tooltips.
    void ResetView();
    void PreviewMouseMoved(short item, float x, float y);
    void PreviewMouseLeft();
    // Centres the zoomed view on the point under (x, y); false when it has none.
    bool CentreView(bool inTop, float w, float h, float x, float y);
    void ScrollListToLayer(int layer);
    std::string MaxEdgeTip() const;

    GSResModule resModule;
    Store& store;
    std::string initialPath;

    DG::Button makeMeshButton;
    DG::Button cancelButton;
    DG::UserItem fileBar;
    DG::UserItem fileCard;
    DG::Button openButton;
    DG::PopUp recentPopUp;
    DG::UserItem layersBar;
    DG::PushCheck showPoints;
    DG::PushCheck showLines;
    DG::PushCheck showPolylines;
    DG::PushCheck showSymbols;
    DG::Button tickAllButton;
    DG::Button tickNoneButton;
    DG::SingleSelListBox layerList;
    DG::UserItem optionsBar;
    DG::CheckBox swapXYCheck;
    DG::CheckBox ignoreZeroZCheck;
    DG::CheckBox ignoreFarZCheck;
    DG::UserItem placementBar;
    DG::PushRadio automaticRadio;
    DG::PushRadio offsetRadio;
    DG::PushRadio surveyPointRadio;
    DG::TextEdit offsetXEdit;
    DG::TextEdit offsetYEdit;
    DG::TextEdit offsetZEdit;
    DG::LeftText placementNote;
    DG::LeftText unitHintText;
    DG::UserItem previewBar;
    DG::UserItem topView;
    DG::UserItem view3D;
    DG::UserItem messageBar;
    DG::Button guideButton;
    DG::LeftText topCaption;
    DG::Button topZoomOut;
    DG::Button topZoomIn;
    DG::Button topWhole;
    DG::LeftText caption3D;
    DG::Button turnLeft;
    DG::Button turnRight;
    DG::Button zoomOut3D;
    DG::Button zoomIn3D;
    DG::Button whole3D;
    DG::PopUp viewModePopUp;
    DG::CheckBox trimBaysCheck;
    DG::LeftText maxEdgeCaption;
    DG::Slider maxEdgeSlider;
    DG::LeftText maxEdgeValue;
    DG::LeftText minAngleCaption;
    DG::Slider minAngleSlider;
    DG::LeftText minAngleValue;
    DG::PushCheck pickOriginCheck;

    std::array<DG::Icon, 5> listIcons;
    DxfParser parser;
    std::string filePath;
    int loadState = kNoFile;
    LayerTable layers;
    std::vector<std::size_t> rowOrder;
    std::unordered_map<std::string, int> layerRowByName;
    bool allSymbols = false;
    bool hasHeights = true;
    double fileZLow = 0.0;
    double fileZHigh = 0.0;
    DialogSettings settings;
    MeshPlan plan;
    Terrain::Surface surface;
    Terrain::Outline outline;
    std::string trimEdgeFile;
    bool syncingTrim = false;
    DialogArt::PreviewScene scene;
    DialogArt::PreviewView view;
    DialogArt::View3DCache view3DCache;  // the surface's depth order between redraws
    int listHoverLayer = DialogArt::kNoIndex;
    int hoverLayer = DialogArt::kNoIndex;
    int clickedLayer = DialogArt::kNoIndex;
    bool hoverInTop = false;
    float hoverX = 0.0f;
    float hoverY = 0.0f;
    int pinnedLayer = DialogArt::kNoIndex;
    short tintedRow = 0;
    short escapeKey = 0;  // Esc reaches the dialog only as this hot key
    PickedOrigin pickedOrigin;
    std::array<double, 6> sceneBounds{};
    int acceptedCount = 0;
    int activeLayerCount = 0;
    int uniquePointCount = 0;
    short badOffsetItem = 0;
    DialogArt::Severity severity = DialogArt::Hint;
    GS::UniString message;
    bool ready = false;
    std::string lastBuildError;
    std::string resultText;
    bool alertShowing = false;
    std::chrono::steady_clock::time_point alertClosedAt;
    bool surveyFrameRead = false;
    SurveyFrame surveyFrame;
    GS::UniString unitHint;
    bool opened = false;
    std::array<DG::Rect, kItemCount + 1> placed{};
    std::array<short, 8> columnEdges{};
    bool writingOffsets = false;
    int appearanceHandler = 0;
};

}  // namespace Trv
