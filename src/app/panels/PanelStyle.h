#pragma once

class QFrame;
class QTableView;

// The look shared by the main window's panels: a raised frame over the window's texture.
void StylePanel(QFrame& panel);

// A list of the panels: one title row, whole-row selection, columns the user can resize, grid
// lines, no row numbers.
void StyleStringGrid(QTableView& grid);
