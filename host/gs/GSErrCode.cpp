// Placeholder translation unit so the host library is never empty.
namespace GS { int kHostLibraryAnchor = 0; }
