#pragma once
// The session steps of the notification feed: a small feed signed with a key
// made for the run, served over TLS on 127.0.0.1, fetched by the add-on; then
// pictures of the rail's bell with its unread dot and of the Notifications
// page with open and folded cards, light and dark.
#include "app/Session.h"

namespace HostApp {

// Before the palette opens: the first idle tick of the palette fetches the feed.
void ServeSignedFeed(SessionContext& context);
// After the palette opened.
void NotificationsPictures(SessionContext& context);

}  // namespace HostApp
