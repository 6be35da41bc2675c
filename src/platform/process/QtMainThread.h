#pragma once

namespace hrl {

// Qt takes the first thread that reaches it (a QObject made, a QFile opened) as the program's
// main thread. A thread started before the application object may get there first: then Qt
// warns that the application was not made in the main thread and holds a thread that soon
// ends as its main one. Called on the main thread before such a thread starts, this claims
// the role for the main thread.
void claimQtMainThread();

} // namespace hrl
