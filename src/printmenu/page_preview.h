#pragma once
// The page-count preview: the real print job run over the current file in each of the four
// print modes with nothing written, counting pages.

namespace lorvane::printmenu {

struct Context;

// Counts the pages of the file under the file list's cursor and shows them until a key or the
// right button; Esc during counting closes the box at once.
void preview_pages(Context& p);

}  // namespace lorvane::printmenu
