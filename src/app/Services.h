#pragma once
// What the window reaches outside itself: the registry store that the file type is written
// to, the database session, and the beeps and boxes. main() makes the real ones and keeps
// them for the window's life; a test hands in its own.

namespace brenmoor::registry {
class RegistryStore;
}

namespace brenmoor::platform {
class Dialogs;
}

namespace brenmoor::engine {
class TSession;
}

namespace brenmoor::app {

struct Services {
    registry::RegistryStore& store;
    engine::TSession& session;
    platform::Dialogs& dialogs;
};

} // namespace brenmoor::app
