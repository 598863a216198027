// How the bridge gets into documents on WebKitGTK. The page's half goes into the page's own
// script world of every top-level document; the posting half, which holds a key, goes into
// the bridge's isolated world, where alone the message handler exists, so no page script can
// post to the host past it. Two posting scripts, told apart by the document's URL when
// WebKit injects them, make sure only the shell's own pages ever post with the run's key.
// WebKit does not say which document posted a script message, and the view's URI may
// already be a navigation's target; the key a call carries does say it.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orbelwick {

struct BridgeScripts {
    // For top-level documents of the app origin, in the page's world: bridge_script() (no
    // key).
    std::string page;
    // For every other top-level document, in the page's world: bridge_script() with the
    // bounds of such documents.
    std::string other_page;
    // For top-level documents of the app origin, in the bridge's world: the posting half
    // with the run's key.
    std::string app_documents;
    // For every other top-level document, in the bridge's world: the posting half with the
    // key that marks a document as not the shell's own.
    std::string other_documents;
};

// The bridge's isolated script world.
inline constexpr char const* bridge_script_world = "orbelwick-bridge";

// Adds the scripts to `manager`, for top-level documents only, at document start; each pair
// with the app origin's pages as the first one's allow list and the second one's block
// list, so each document gets exactly one of each half.
void add_bridge_scripts(WebKitUserContentManager* manager, BridgeScripts const& scripts);

// Registers the bridge's message handler (bridge_handler_name) in the bridge's world only;
// false when WebKit refuses (the name is taken).
bool register_bridge_handler(WebKitUserContentManager* manager);
void unregister_bridge_handler(WebKitUserContentManager* manager);

}
