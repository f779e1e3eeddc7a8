/*
 * Builds the song panel as child widgets with fixed starting positions. These are a
 * song-properties group holding the name edit, a tab widget with the sequence list and the
 * instrument list on separate pages, and a group showing the total playtime. On every resize,
 * LayoutSongPanel places the three groups again from the panel's size and the properties group's
 * size.
 */
#include "app/panels/SongPanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/logic/PanelLayout.h"
#include "app/panels/InstrumentListView.h"
#include "app/panels/PanelStyle.h"
#include "app/panels/SongSequenceList.h"

namespace {

void AddPage(QTabWidget& pages, QWidget* grid, const char* title) {
  // The page gets no parent here. addTab reparents it, and adding the grid to its layout reparents
  // the grid too.
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(grid);
  pages.addTab(page, title);
}

}  // namespace

TSongPanel::TSongPanel(QWidget* parent) : QFrame(parent) {
  setObjectName("RX_SongPanel");
  StylePanel(*this);

  SongPropertiesGroup = new QGroupBox("Song properties", this);
  SongPropertiesGroup->setObjectName("RX_SongProperties_Group");
  SongPropertiesGroup->setGeometry(8, 8, PropertiesGroupWidth, PropertiesGroupHeight);
  auto* nameLabel = new QLabel("Name:", SongPropertiesGroup);
  nameLabel->setGeometry(12, 32, 40, 16);
  NameEdit = new QLineEdit(SongPropertiesGroup);
  NameEdit->setObjectName("SongNameEdit");
  NameEdit->setMaxLength(MaxSongNameLength);
  // The edit starts 56 pixels in and keeps a 12 pixel right margin, which makes it 174 pixels wide
  // in the 242 pixel group.
  NameEdit->setGeometry(56, 29, PropertiesGroupWidth - 56 - 12, 21);
  nameLabel->setBuddy(NameEdit);

  Pages = new QTabWidget(this);
  Pages->setObjectName("RX_SongAndInstrument_PageControl");
  // The list is created without a parent and takes one when AddPage puts it into a page.
  SequenceList = new TSongSequenceList;
  AddPage(*Pages, SequenceList, "Song Sequence");
  Instruments = new TInstrumentListView;
  AddPage(*Pages, Instruments, "Instruments");

  SongPlaytimeGroup = new QGroupBox("Song total playtime", this);
  SongPlaytimeGroup->setObjectName("RX_SongPlaytime_Group");
  Playtime = new QLabel(SongPlaytimeGroup);
  Playtime->setObjectName("RX_SongPlaytime_Label");
  Playtime->setAlignment(Qt::AlignCenter);
  // Only weight and size: the face comes from the window.
  QFont bold;
  bold.setBold(true);
  bold.setPixelSize(13);
  Playtime->setFont(bold);
  auto* playtimeLayout = new QVBoxLayout(SongPlaytimeGroup);
  playtimeLayout->setContentsMargins(2, 0, 2, 2);
  playtimeLayout->addWidget(Playtime);
}

void TSongPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The properties group keeps its own size, and LayoutSongPanel only places it. The page control
  // and the playtime group get their rectangles from the panel size.
  const TSongPanelLayout placed = LayoutSongPanel(size(), SongPropertiesGroup->size());
  SongPropertiesGroup->setGeometry(placed.PropertiesGroup);
  Pages->setGeometry(placed.PageControl);
  SongPlaytimeGroup->setGeometry(placed.PlaytimeGroup);
}
