#pragma once

class QListView;

namespace teilomat {

// Makes the list show its lines as the classic list box does: scrolled line
// by line, so that the top line is always whole, and never sideways: a text
// wider than the list is cut at its edge, without an ellipsis and without a
// horizontal scroll bar. The list gets the classic sunken border of two
// pixels, for which the layout's list heights hold a whole number of lines.
// Its items must not ask to be wider than the list (a size hint of width 0
// does), which would make room to scroll.
void showWholeLinesOnly(QListView* list);

} // namespace teilomat
