#pragma once
// The program's side of the page (page/pre.js, page/page.js): whether this
// tab writes the store, the store's durable sync and what is kept before it
// when the page may end, the frame-time counter
// and the test hooks the page exposes (Module.slowmoStateDump(),
// Module.slowmoFrameStats()).
#include <functional>
#include <string>

namespace engine {
class Engine;
}

namespace targets::web {

// False when another tab holds the store's lock (page/pre.js).
bool WritesStore();
// A commit changed the store: the page writes the files that changed to
// IndexedDB at once (page/pre.js), and again when it is hidden or closed.
// Once the store holds a round or a purchase, the page asks the browser to
// keep its storage (navigator.storage.persist()), once a visit.
void StoreChanged();
// What the page calls before its last sync on hide, freeze or close: the
// program stores what play still holds.
void SetKeepProgress(std::function<void()> keep);
// The engine the test hooks read; null when the run is over.
void Watch(engine::Engine* engine);
// What Module.slowmoStateDump() reads (the program hands it over).
void SetStateDump(std::function<std::string()> dump);
// One frame took this many milliseconds of the main thread.
void FrameMeasured(double milliseconds);
// The first frame is drawn: the page hides its loading bar.
void PageReady();
// A text field gained (true) or lost the focus: the page puts its own text
// box over the field, so that a phone's keyboard, autocorrect and paste
// work, and hands each change back through slowmo_set_text.
void TextFocusChanged(bool focused);

}  // namespace targets::web
