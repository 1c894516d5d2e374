/*
 * Serves a small signed message feed from a local TLS server and takes pictures of how the palette
 * shows it. ServeSignedFeed makes the keys, signs the document, starts the server and writes the
 * server's address where the add-on's settings live; it has to run before the palette opens.
 * NotificationsPictures then waits for the fetch, clicks through the rail and the Notifications
 * page, and takes the server and its folder down. The two steps share gFolder and gServer.
 */
#include "app/FeedSession.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/Host.h"
#include "app/HttpsServer.h"
#include "app/OpensslTools.h"
#include "app/SessionPictures.h"
#include "dg/DG.h"
#include "dg/DGHost.h"
#include "http/HostTrust.h"
#include "seams/Clock.h"
#include "seams/TestKeys.h"

namespace HostApp {

namespace {

constexpr const char* kFeedPath = "/download/vantor/messages.json";
constexpr int64_t kDay = 86400;

std::string gFolder;                   // keys and certificates of this run
// Outlives ServeSignedFeed, because the fetch comes only once the palette is ticking;
// NotificationsPictures destroys it.
std::unique_ptr<HttpsServer> gServer;  // the maker's server for this run

std::string FeedTime(int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    // Broken down as UTC, so the Z in the format holds whatever the machine's time zone: 0 gives
    // 1970-01-01T00:00:00Z. That is 20 characters, which fit the buffer with their terminator.
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Four messages a user of this build sees, in Romanian and English.
std::string FeedDocument(int64_t now)
{
    // Dates are relative to now, so the messages are current on whatever day the run happens. With
    // startDaysAgo 3, "from" lies 259200 seconds back, and "until" is 20 days ahead for each
    // entry. The text in `more` is spliced in right after "until", so it must be empty or begin
    // with a comma.
    auto entry = [now](const std::string& id, const std::string& type, int64_t startDaysAgo, const std::string& more,
                       const std::string& texts) {
        return "{\"id\": \"" + id + "\", \"type\": \"" + type + "\", \"from\": \"" +
               FeedTime(now - startDaysAgo * kDay) + "\", \"until\": \"" + FeedTime(now + 20 * kDay) + "\"" + more +
               ", \"text\": {" + texts + "}}";
    };
    return "{\"schema\": 1, \"kind\": \"kestrix-vantor-messages\", \"sequence\": 12, \"messages\": [" +
           entry("server-maintenance", "maintenance", 1, ", \"priority\": \"important\"",
                 "\"ro\": {\"title\": \"Mentenanță server sâmbătă\", \"body\": \"Descărcările pot fi întrerupte "
                 "sâmbătă între 08:00 și 10:00.\"}, \"en\": {\"title\": \"Server maintenance on Saturday\", "
                 "\"body\": \"Downloads may pause on Saturday between 08:00 and 10:00.\"}") +
           ", " +
           entry("lumeno-course", "course", 3,
                 ", \"link\": \"https://academy.kestrix.com/courses/lumeno?utm_source=vantor\"",
                 "\"ro\": {\"title\": \"Curs online: ordinea de desenare\", \"body\": \"O oră despre Lumeno.\", "
                 "\"button\": \"Detalii curs\"}, \"en\": {\"title\": \"Online course: draw order with Lumeno\", "
                 "\"body\": \"One hour, live, with questions at the end.\", \"button\": \"Course details\"}") +
           ", " +
           entry("terrivo-tips", "news", 6, "",
                 "\"ro\": {\"title\": \"Sfaturi Terrivo: linii de creastă\"}, \"en\": {\"title\": \"Terrivo tips: "
                 "ridge lines keep your terrain sharp\"}") +
           ", " +
           entry("winter-offer", "offer", 8, ", \"audience\": {\"archicad\": [29, 30]}",
                 "\"ro\": {\"title\": \"Ofertă de iarnă\"}, \"en\": {\"title\": \"Winter offer for studios\"}") +
           "]}";
}

void Picture(SessionContext& context, DG::Panel& panel, const std::string& name)
{
    // A run without a picture folder still goes through the clicks but renders nothing.
    if (context.outFolder.empty())
        return;
    std::string error;
    const std::string path = context.outFolder + "/" + name;
    context.Picture(DG::Host::RenderPng(panel, path, error), "vantor-host: picture: " + path, error);
}

// A click on the rail at the height of a tile.
void ClickRail(DG::Panel& palette, short y) { DG::Host::Apply(palette, DG::Host::MouseDown(1, 22, y)); }

short BellY(DG::Panel& palette)
{
    // The bell sits 82 above the rail's lower end but not higher than 212, and the click lands 16
    // below that top. A rail 600 high gives 518 + 16 = 534; one 200 high gives 212 + 16 = 228.
    const short railHeight = DG::UserItem(palette, 1).GetRect().GetHeight();
    return static_cast<short>(std::max<short>(static_cast<short>(railHeight - 82), 212) + 16);
}

}  // namespace

void ServeSignedFeed(SessionContext& context)
{
    gFolder = MakeTempFolder("kxv-run-feed-");
    if (gFolder.empty()) {
        context.notes.push_back("vantor-host: no folder for the feed's keys");
        return;
    }
    std::string point;
    if (!Openssl::MakeSigningKey(gFolder, point) || !Openssl::MakeAuthority(gFolder) ||
        !Openssl::MakeServerCertificate(gFolder, "server", "IP:127.0.0.1", false)) {
        context.notes.push_back("vantor-host: openssl could not make the run's keys");
        return;
    }
    // The add-on checks the feed with the public key made for this run.
    Seams::SetTestKeys("feed", {{"m1", Openssl::Base64(point)}});

    // The signature is made over exactly this string, and the answer below carries the same string
    // in Base64. Changing even a space between signing and serving would break the check.
    const std::string document = FeedDocument(static_cast<int64_t>(Seams::WallNow()));
    std::string signature;
    if (!Openssl::Sign(gFolder, document, signature)) {
        context.notes.push_back("vantor-host: openssl could not sign the feed");
        return;
    }
    gServer = std::make_unique<HttpsServer>(gFolder + "/server.pem", gFolder + "/server.key");
    if (!gServer->Running()) {
        context.notes.push_back("vantor-host: the feed's TLS server did not start");
        return;
    }
    // The keyId has to match the name under which the public key was registered above, m1.
    gServer->Answer(kFeedPath, {200, "{\"keyId\": \"m1\", \"feed\": \"" + Openssl::Base64(document) +
                                         "\", \"signature\": \"" + Openssl::Base64(signature) + "\"}"});
    HTTPClient::HostTrust::SetCAFile(gFolder + "/ca.pem");
    const char* home = std::getenv("HOME");
    const std::string suite = std::string(home ? home : "") + "/Library/Application Support/KESTRIX/KESTRIX Vantor";
    std::error_code ec;
    std::filesystem::create_directories(suite, ec);
    // Written only now because the address comes from the running server.
    Openssl::WriteWholeFile(suite + "/servers.json", "{\"downloadServer\": \"https://" + gServer->Host() + "\"}\n");
    context.notes.push_back("vantor-host: a signed feed is served at https://" + gServer->Host() + kFeedPath);
}

void NotificationsPictures(SessionContext& context)
{
    DG::Panel* palette = FindLivePanel(DG::Detail::PanelKind::Palette, 0);
    if (palette == nullptr || gServer == nullptr) {
        context.notes.push_back("vantor-host: no palette or no feed server for the Notifications pictures");
        return;
    }
    // The palette's first idle tick started the feed's daily check.
    WaitForEventLoopRequests(1, std::chrono::seconds(8));
    TurnEventLoop();
    TickIdle();
    // The count is only reported; with no request the pictures are still taken.
    context.notes.push_back("vantor-host: the feed server answered " + std::to_string(gServer->Requests().size()) +
                            " request(s)");
    ClickRail(*palette, 24);  // Home: the bell carries the unread dot
    Picture(context, *palette, "bell-dot-light.png");
    DG::Host::SetDarkMode(true);
    Picture(context, *palette, "bell-dot-dark.png");
    // Each pair of pictures ends in light mode again, so the next light picture needs no switch of
    // its own.
    DG::Host::SetDarkMode(false);

    ClickRail(*palette, BellY(*palette));  // unread cards open
    Picture(context, *palette, "notifications-new-light.png");
    DG::Host::SetDarkMode(true);
    Picture(context, *palette, "notifications-new-dark.png");
    DG::Host::SetDarkMode(false);
    ClickRail(*palette, 24);  // leaving marks the open cards read
    // Opens the page a second time, so the following pictures show the cards as already read.
    ClickRail(*palette, BellY(*palette));
    DG::Panel* page = FindLivePanel(DG::Detail::PanelKind::TabPage, 32240);
    // Without the page only this click is left out; the pictures and the clean-up below still
    // happen.
    if (page != nullptr)
        DG::Host::Apply(*page, DG::Host::MouseDown(3, 100, 14));  // opens the second card
    Picture(context, *palette, "notifications-light.png");
    DG::Host::SetDarkMode(true);
    Picture(context, *palette, "notifications-dark.png");
    DG::Host::SetDarkMode(false);
    // The server goes first, then the trust in its authority, and last the folder that holds the
    // keys and certificates of both.
    gServer.reset();
    HTTPClient::HostTrust::SetCAFile("");
    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
}

}  // namespace HostApp
