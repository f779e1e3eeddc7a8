/*
 * Builds the instrument dialog: name, colour, volume, MIDI note, picking method and a table of
 * sample slots, each with a play button, a path edit, a problem label and a "..." button. Every
 * control writes straight into Edited, the working copy, except while Filling is set; Prepare,
 * ShowSlot, FillColorBox and ShowVolume raise it while they put values into the controls. Sample
 * paths reach LoadSlot from the browse button, a drop on the row, Enter in the edit, the edit
 * losing focus, or done on OK. LoadSlot checks and loads the file, then ShowSlot shows either the
 * loaded name or the path with its reason. Before any of the copy's samples are replaced or
 * dropped, they are handed to Keeper: in Prepare, LoadSlot, Release and the destructor.
 */
#include "app/dialogs/RX_EditInstrumentForm.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dialogs/DialogRunner.h"
#include "app/dialogs/SampleFileChooser.h"
#include "app/logic/DroppedFiles.h"
#include "app/logic/SampleFileCheck.h"
#include "app/logic/SampleKeeper.h"
#include "app/panels/UpDown.h"
#include "audio/DrumInstrument.h"
#include "audio/MIDIInstrument.h"
#include "graphics/ColorRef.h"

namespace {

// Item-data roles of the colour box: ColorRole holds an entry's colour value as a qulonglong, and
// CustomEntryRole is true only on the trailing "Custom..." entry, which carries no colour.
constexpr int ColorRole = Qt::UserRole;
constexpr int CustomEntryRole = Qt::UserRole + 1;

// One colour box entry; the same Value is what Edited->Color is compared with and set to.
struct TNamedColor {
  const char* Name;
  std::uint32_t Value;  // 0x00BBGGRR
};

// The standard colours, the extended ones, then the default marker.
constexpr TNamedColor NamedColors[] = {
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},
    {"Money Green", 0xC0DCC0},
    {"Sky Blue", 0xF0CAA6},
    {"Cream", 0xF0FBFF},
    {"Medium Gray", 0xA4A0A0},
    {"Default", TRX_EditInstrumentForm::DefaultColor},
};

// The frame runs from 0,0 to 15,11, which with the one-pixel pen covers the pixmap's outermost
// pixels on all four sides of the 16 by 12 swatch.
QIcon Swatch(std::uint32_t value) {
  QPixmap pixmap(16, 12);
  pixmap.fill(ColorFromColorRef(value));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, 15, 11);
  return QIcon(pixmap);
}

// The "Filename" cell of one sample row: takes audio files dropped from the file manager.
class TSampleRowWidget : public QWidget {
 public:
  using TDropped = std::function<void(const QStringList& files)>;
  // Without setAcceptDrops the widget never receives drag events, and drops on the cell would be
  // lost.
  explicit TSampleRowWidget(TDropped dropped) : Dropped(std::move(dropped)) {
    setAcceptDrops(true);
  }

 protected:
  // Qt delivers a drop only after the drag was accepted here and in dragMoveEvent; ignoring data
  // that holds no local files makes the cursor show that nothing can be dropped.
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (DroppedLocalFiles(event->mimeData()).isEmpty())
      event->ignore();
    else
      event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (DroppedLocalFiles(event->mimeData()).isEmpty())
      event->ignore();
    else
      event->acceptProposedAction();
  }
  // The file list is read again from the drop's own data; an empty list means the callback is
  // never called.
  void dropEvent(QDropEvent* event) override {
    const QStringList files = DroppedLocalFiles(event->mimeData());
    if (files.isEmpty()) {
      event->ignore();
      return;
    }
    event->acceptProposedAction();
    // In this dialog the callback is LoadFiles for the row's slot, so several files fill that slot
    // and the ones after it.
    Dropped(files);
  }

 private:
  TDropped Dropped;
};

}  // namespace

TRX_EditInstrumentForm::TRX_EditInstrumentForm(TSampleKeeper& keeper, QWidget* parent)
    : TTiledDialog(parent), Keeper(keeper), Edited(std::make_unique<TDrumInstrument>()) {
  setObjectName("RX_EditInstrumentForm");
  setWindowTitle("Instrument");
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // The size is fixed; the layouts below share it out and do not grow the window.
  setFixedSize(586, 383);
  CentreOnMainWindowWhenShown();

  auto* top = new QGridLayout;
  auto* nameLabel = new QLabel("Name", this);
  InstrumentNameEdit = new QLineEdit(this);
  InstrumentNameEdit->setObjectName("NameEdit");
  InstrumentNameEdit->setMaxLength(MaxNameLength);
  nameLabel->setBuddy(InstrumentNameEdit);
  top->addWidget(nameLabel, 0, 0);
  top->addWidget(InstrumentNameEdit, 0, 1);

  auto* colorLabel = new QLabel("Color", this);
  InstrumentColorBox = new QComboBox(this);
  InstrumentColorBox->setObjectName("ColorBox");
  colorLabel->setBuddy(InstrumentColorBox);
  top->addWidget(colorLabel, 1, 0);
  top->addWidget(InstrumentColorBox, 1, 1);

  auto* volumeLabel = new QLabel("Volume", this);
  InstrumentVolumeEdit = new QLineEdit(this);
  InstrumentVolumeEdit->setObjectName("VolumeEdit");
  // Three digits plus the digits-only validator keep the text to a number from 0 to 999;
  // VolumeTextChanged then passes it to SetVolume and shows whatever Volume becomes.
  InstrumentVolumeEdit->setMaxLength(3);
  InstrumentVolumeEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]*"), InstrumentVolumeEdit));
  InstrumentVolumeEdit->setFixedWidth(40);
  volumeLabel->setBuddy(InstrumentVolumeEdit);
  // The arrows and the Up and Down keys step the volume; a field without a number stands for
  // 100, as the volume reads it.
  auto* upDown = new TUpDown(*InstrumentVolumeEdit, 0, 100, this);
  upDown->setObjectName("VolumeUpDown");
  upDown->SetEmptyValue(100);
  upDown->setFixedSize(16, 22);
  // The up-down's buttons are kept so that the accessors can hand them out.
  VolumeUp = upDown->UpButton();
  VolumeUp->setObjectName("VolumeUpButton");
  VolumeDown = upDown->DownButton();
  VolumeDown->setObjectName("VolumeDownButton");
  auto* volumeRow = new QHBoxLayout;
  volumeRow->setSpacing(1);
  volumeRow->addWidget(InstrumentVolumeEdit);
  volumeRow->addWidget(upDown);
  volumeRow->addStretch();
  top->addWidget(volumeLabel, 0, 2);
  top->addLayout(volumeRow, 0, 3);

  auto* midiLabel = new QLabel("MIDI Instrument", this);
  MIDIList = new QComboBox(this);
  MIDIList->setObjectName("MIDIInstrumentList");
  MIDIList->setEditable(false);
  // Rows follow MIDIInstruments in order, so a row index is also an index into MIDIInstruments,
  // both in the handler below and in Prepare.
  for (const TMIDIInstrument& row : MIDIInstruments)
    MIDIList->addItem(QString("%1 - %2").arg(row.Note).arg(row.Name));
  midiLabel->setBuddy(MIDIList);
  top->addWidget(midiLabel, 1, 2);
  top->addWidget(MIDIList, 1, 3);

  auto* picking = new QGroupBox("Sample picking method", this);
  picking->setObjectName("SamplePickingGroup");
  RandomRadio =
      new QRadioButton("Pick random sample (recommended if all samples have the same volume)");
  RandomRadio->setObjectName("PickRandomRadio");
  VelocityRadio = new QRadioButton(
      "Pick sample by hit velocity in descending order (1 = highest, 10 = lowest volume)");
  VelocityRadio->setObjectName("PickByVelocityRadio");
  auto* pickingLayout = new QVBoxLayout(picking);
  pickingLayout->addWidget(RandomRadio);
  pickingLayout->addWidget(VelocityRadio);

  // One table row per slot; Rows has ten entries and is indexed by slot, so SampleSlotCount must
  // not exceed ten.
  Samples = new QTableWidget(SampleSlotCount, 2, this);
  Samples->setObjectName("SampleTable");
  Samples->setHorizontalHeaderLabels({"Sample #", "Filename"});
  Samples->verticalHeader()->hide();
  Samples->verticalHeader()->setDefaultSectionSize(22);
  // The cells are widgets, so table selection and item editing are switched off; all editing
  // happens in each row's own line edit.
  Samples->setSelectionMode(QAbstractItemView::NoSelection);
  Samples->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Samples->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  Samples->horizontalHeader()->resizeSection(0, 64);
  Samples->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  const QIcon playIcon = style()->standardIcon(QStyle::SP_MediaPlay);
  for (int slot = 0; slot < SampleSlotCount; ++slot) {
    // Every lambda below captures slot by value, so each row's handlers act on their own slot.
    TRow& row = Rows[static_cast<std::size_t>(slot)];
    const QString number = QString::number(slot + 1);
    row.Play = new QToolButton;
    row.Play->setObjectName("SamplePlay" + number);
    row.Play->setText(number);
    row.Play->setIcon(playIcon);
    row.Play->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row.Play->setToolTip("Play sample " + number);
    row.Play->setAutoRaise(true);
    Samples->setCellWidget(slot, 0, row.Play);
    // Playback starts on press, not on release, and plays the working copy's sample, so a file
    // loaded into the slot is heard before OK.
    connect(row.Play, &QToolButton::pressed, this, [this, slot] { Edited->PlaySample(slot); });

    // Created without a parent; setCellWidget below hands the widget to the table, which then owns
    // it.
    row.Widget =
        new TSampleRowWidget([this, slot](const QStringList& files) { LoadFiles(slot, files); });
    row.Widget->setObjectName("SampleRow" + number);
    row.Edit = new QLineEdit(row.Widget);
    row.Edit->setObjectName("SampleEdit" + number);
    row.Edit->setFrame(false);
    // Drops land on the row, which loads them.
    row.Edit->setAcceptDrops(false);
    row.Problem = new QLabel(row.Widget);
    row.Problem->setObjectName("SampleProblem" + number);
    row.Problem->setStyleSheet("color: #c00000;");
    row.Problem->hide();
    row.Browse = new QToolButton(row.Widget);
    row.Browse->setObjectName("SampleBrowse" + number);
    row.Browse->setText("...");
    auto* rowLayout = new QHBoxLayout(row.Widget);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(2);
    rowLayout->addWidget(row.Edit, 1);
    rowLayout->addWidget(row.Problem);
    rowLayout->addWidget(row.Browse);
    Samples->setCellWidget(slot, 1, row.Widget);
    connect(row.Browse, &QToolButton::clicked, this, [this, slot] { Browse(slot); });
    // editingFinished comes when the edit loses focus; Enter is taken by eventFilter first.
    // Comparing with Committed keeps a path that was already loaded, or already marked as failing,
    // from being loaded again.
    connect(row.Edit, &QLineEdit::editingFinished, this, [this, slot] {
      TRow& r = Rows[static_cast<std::size_t>(slot)];
      if (!Filling && r.Edit->text() != r.Committed) LoadSlot(slot, r.Edit->text().toStdString());
    });
    // The reason belongs to the path that failed, not to the one being typed over it.
    connect(row.Edit, &QLineEdit::textChanged, this, [this, slot] {
      // Nothing is done unless a problem is shown; the first change after a failure hides the
      // reason, clears the red text and sets the tool tip back to the plain path.
      TRow& r = Rows[static_cast<std::size_t>(slot)];
      if (Filling || r.Problem->isHidden()) return;
      r.Problem->hide();
      r.Edit->setStyleSheet(QString());
      r.Edit->setToolTip(r.Edit->text());
    });
    // eventFilter sees this edit's key presses before the edit does.
    row.Edit->installEventFilter(this);
  }

  PlayButton = new QPushButton("Play Instrument", this);
  PlayButton->setObjectName("PlayInstrumentButton");
  // With auto-default off, Enter in the dialog does not press Play; OK stays the default button.
  PlayButton->setAutoDefault(false);
  OK = new QPushButton("OK", this);
  OK->setObjectName("OkButton");
  OK->setDefault(true);
  connect(PlayButton, &QPushButton::clicked, this, [this] { Edited->PlayHit(-1); });
  // accept reaches done with Accepted, which commits typed paths before the dialog closes.
  connect(OK, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(PlayButton);
  buttons->addStretch();
  buttons->addWidget(OK);
  auto* layout = new QVBoxLayout(this);
  // The picking captions are long: their group spans the dialog's width.
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 1);
  layout->addLayout(top);
  layout->addWidget(picking);
  layout->addWidget(Samples, 1);
  layout->addLayout(buttons);

  // Each of these handlers writes into Edited only when the change is the user's, that is while
  // Filling is false.
  connect(InstrumentNameEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!Filling) Edited->Name = text.toStdString();
  });
  connect(InstrumentColorBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { ColorChosen(index); });
  connect(InstrumentVolumeEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { VolumeTextChanged(text); });
  // The index is -1 when the box is empty, which the range check passes over.
  connect(MIDIList, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!Filling && index >= 0 && index < static_cast<int>(MIDIInstruments.size()))
      Edited->SetMIDINote(MIDIInstruments[static_cast<std::size_t>(index)].Note);
  });
  // Only Random is connected: the two buttons share the group box and are auto-exclusive, so
  // checking Velocity toggles Random off, and PickRandom becomes false.
  connect(RandomRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (!Filling) Edited->PickRandom = on;
  });
}

// The copy's samples go to Keeper before the unique_ptr destroys the copy.
TRX_EditInstrumentForm::~TRX_EditInstrumentForm() {
  Keeper.Keep(*Edited);
}

// These accessors give nullptr for a slot outside 0..SampleSlotCount-1.
QLineEdit* TRX_EditInstrumentForm::SampleEdit(int slot) const {
  return slot >= 0 && slot < SampleSlotCount ? Rows[static_cast<std::size_t>(slot)].Edit : nullptr;
}

QToolButton* TRX_EditInstrumentForm::SampleBrowseButton(int slot) const {
  return slot >= 0 && slot < SampleSlotCount ? Rows[static_cast<std::size_t>(slot)].Browse
                                             : nullptr;
}

QToolButton* TRX_EditInstrumentForm::SamplePlayButton(int slot) const {
  return slot >= 0 && slot < SampleSlotCount ? Rows[static_cast<std::size_t>(slot)].Play : nullptr;
}

QWidget* TRX_EditInstrumentForm::SampleRow(int slot) const {
  return slot >= 0 && slot < SampleSlotCount ? Rows[static_cast<std::size_t>(slot)].Widget
                                             : nullptr;
}

// The old copy's samples go to Keeper before Assign overwrites them. Filling stays set for the
// whole fill, so none of the controls' change handlers write back into the new copy.
void TRX_EditInstrumentForm::Prepare(const TDrumInstrument& source, const std::string& songFolder) {
  Keeper.Keep(*Edited);
  Edited->Assign(source);
  SongFolder = songFolder;
  Filling = true;
  InstrumentNameEdit->setText(QString::fromStdString(Edited->Name));
  FillColorBox();
  ShowVolume();
  // When no entry has the instrument's note, row 0 is shown; when several do, the last of them
  // wins.
  int midiRow = 0;
  for (std::size_t i = 0; i < MIDIInstruments.size(); ++i) {
    if (MIDIInstruments[i].Note == Edited->MIDINote) midiRow = static_cast<int>(i);
  }
  MIDIList->setCurrentIndex(midiRow);
  (Edited->PickRandom ? RandomRadio : VelocityRadio)->setChecked(true);
  for (int slot = 0; slot < SampleSlotCount; ++slot) {
    // An empty problem clears any mark left from an earlier showing, and each row's Committed
    // becomes its file name.
    ShowSlot(slot, {},
             QString::fromStdString(Edited->Samples[static_cast<std::size_t>(slot)].FileName));
  }
  Filling = false;
}

// Only rows whose text differs from what was last loaded or shown are loaded, so untouched rows
// keep their samples.
void TRX_EditInstrumentForm::CommitEdits() {
  for (int slot = 0; slot < SampleSlotCount; ++slot) {
    TRow& row = Rows[static_cast<std::size_t>(slot)];
    if (row.Edit->text() != row.Committed) LoadSlot(slot, row.Edit->text().toStdString());
  }
}

// The samples go to Keeper first, so a preview that is still sounding is not cut off when Reset
// empties the copy.
void TRX_EditInstrumentForm::Release() {
  Keeper.Keep(*Edited);
  Edited->Reset();
}

// Moving the focus to OK ends editing in a sample edit, which fires that row's editingFinished and
// loads it. This happens for every result; only on Accepted does CommitEdits then go over all the
// rows.
void TRX_EditInstrumentForm::done(int result) {
  // An edit in progress is completed before the dialog answers, as when the focus moves on.
  OK->setFocus();
  if (result == QDialog::Accepted) CommitEdits();
  TTiledDialog::done(result);
}

// Return or Enter in a sample edit loads that row if its text changed. Returning true swallows the
// key, so the default OK button is not pressed and the dialog stays open. Any other key or object
// goes to the base class.
bool TRX_EditInstrumentForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      for (int slot = 0; slot < SampleSlotCount; ++slot) {
        TRow& row = Rows[static_cast<std::size_t>(slot)];
        if (watched != row.Edit) continue;
        if (row.Edit->text() != row.Committed) LoadSlot(slot, row.Edit->text().toStdString());
        return true;
      }
    }
  }
  return TTiledDialog::eventFilter(watched, event);
}

bool TRX_EditInstrumentForm::LoadSlot(int slot, const std::string& path) {
  if (slot < 0 || slot >= SampleSlotCount) return false;
  // A preview of the sample being replaced plays on.
  Keeper.Keep(Edited->Samples[static_cast<std::size_t>(slot)].Sample);
  std::string whyNot;
  // An empty path skips the check. A non-empty one is checked against SongFolder, and an empty
  // result means it was rejected, with the reason in whyNot.
  const std::string file = path.empty() ? std::string() : CheckSampleFile(path, SongFolder, whyNot);
  // A rejected path still empties the slot, through the comma operator, and counts as not loaded.
  // Otherwise LoadSample's result of 0 means success, and it may fill whyNot.
  const bool loaded = file.empty() && !path.empty() ? (Edited->LoadSample(slot, {}), false)
                                                    : Edited->LoadSample(slot, file, &whyNot) == 0;
  if (loaded) {
    // On success the row shows the sample's stored FileName, which can differ from the text that
    // was typed.
    ShowSlot(slot, {},
             QString::fromStdString(Edited->Samples[static_cast<std::size_t>(slot)].FileName));
  } else {
    // A failure without a reason still gets one, so the row is always marked.
    if (whyNot.empty()) whyNot = "cannot be loaded";
    ShowSlot(slot, QString::fromStdString(whyNot), QString::fromStdString(path));
  }
  return loaded;
}

// The files take consecutive slots until the table ends: with ten slots, three files dropped on
// slot 8 fill slots 8 and 9, and the third is skipped. A file that fails still uses up its slot;
// only the successes are counted.
int TRX_EditInstrumentForm::LoadFiles(int slot, const QStringList& files) {
  int loaded = 0;
  for (const QString& file : files) {
    if (slot >= SampleSlotCount) break;
    loaded += LoadSlot(slot++, file.toStdString()) ? 1 : 0;
  }
  return loaded;
}

// The reason is read from the label and counts only while the label is shown, so it is gone as
// soon as the user changes the row's text.
QString TRX_EditInstrumentForm::SlotProblem(int slot) const {
  if (slot < 0 || slot >= SampleSlotCount) return {};
  const TRow& row = Rows[static_cast<std::size_t>(slot)];
  return row.Problem->isHidden() ? QString() : row.Problem->text();
}

// The slot is not range-checked here, so callers pass 0..SampleSlotCount-1. std::exchange keeps
// Filling as it was, so a call made from inside Prepare leaves it set.
void TRX_EditInstrumentForm::ShowSlot(int slot, const QString& problem, const QString& text) {
  TRow& row = Rows[static_cast<std::size_t>(slot)];
  const bool filling = std::exchange(Filling, true);
  row.Edit->setText(text);
  row.Edit->setToolTip(problem.isEmpty() ? text : text + ": " + problem);
  // A failed path stays in the row, marked, so it can be corrected; the slot itself is empty.
  row.Committed = text;
  row.Problem->setText(problem);
  row.Problem->setVisible(!problem.isEmpty());
  row.Edit->setStyleSheet(problem.isEmpty() ? QString() : "color: #c00000;");
  Filling = filling;
}

// The chooser starts from the row's current text; when it is cancelled it returns nothing and the
// slot is left as it is.
void TRX_EditInstrumentForm::Browse(int slot) {
  TRow& row = Rows[static_cast<std::size_t>(slot)];
  const std::optional<std::string> file =
      TSampleFileChooser::Current().Choose(this, row.Edit->text().toStdString());
  if (file) LoadSlot(slot, *file);
}

// Rebuilds the box for Edited->Color. Filling is set because clear and setCurrentIndex emit
// currentIndexChanged, which ColorChosen must not take as a choice.
void TRX_EditInstrumentForm::FillColorBox() {
  const bool filling = std::exchange(Filling, true);
  InstrumentColorBox->clear();
  int current = -1;
  for (const TNamedColor& color : NamedColors) {
    InstrumentColorBox->addItem(Swatch(color.Value), color.Name,
                                QVariant::fromValue<qulonglong>(color.Value));
    // The "Default" entry holds DefaultColor, so an instrument with that colour selects "Default".
    if (color.Value == Edited->Color) current = InstrumentColorBox->count() - 1;
  }
  // The format pads to eight upper-case hex digits after "$": 0xABC would read $00000ABC.
  // Otherwise QColor's #rrggbb name is upper-cased.
  if (current < 0) {
    // A colour of no entry is listed as it is, so OK keeps it unchanged.
    const QString name = IsFlaggedColorRef(Edited->Color)
                             ? QString("$%1").arg(Edited->Color, 8, 16, QChar('0')).toUpper()
                             : ColorFromColorRef(Edited->Color).name().toUpper();
    InstrumentColorBox->addItem(Swatch(Edited->Color), name,
                                QVariant::fromValue<qulonglong>(Edited->Color));
    current = InstrumentColorBox->count() - 1;
  }
  // "Custom..." is always last, and it carries no colour in ColorRole.
  InstrumentColorBox->addItem("Custom...");
  InstrumentColorBox->setItemData(InstrumentColorBox->count() - 1, true, CustomEntryRole);
  InstrumentColorBox->setCurrentIndex(current);
  Filling = filling;
}

// For "Custom..." a colour dialog opens from the current colour, and only an accepted dialog
// changes Color. Either way the box is rebuilt, so it shows the instrument's colour again rather
// than staying on "Custom...".
void TRX_EditInstrumentForm::ColorChosen(int index) {
  if (Filling || index < 0) return;
  if (InstrumentColorBox->itemData(index, CustomEntryRole).toBool()) {
    QColorDialog dialog(ColorFromColorRef(Edited->Color), this);
    dialog.setWindowTitle("Color");
    if (TDialogRunner::Current().Run(dialog))
      Edited->Color = ColorRefFromColor(dialog.currentColor());
    FillColorBox();
    return;
  }
  // The colour is stored as a qulonglong in the item data and narrowed back to 32 bits here.
  Edited->Color =
      static_cast<std::uint32_t>(InstrumentColorBox->itemData(index, ColorRole).toULongLong());
}

// Text that is not a number, such as an empty field, counts as 100, like the up-down's empty
// value. ShowVolume then rewrites the field only when it differs from the stored Volume: typing
// "05" stores 5 and shows "5".
void TRX_EditInstrumentForm::VolumeTextChanged(const QString& text) {
  if (Filling) return;
  bool number = false;
  const int value = text.toInt(&number);
  Edited->SetVolume(number ? value : 100);
  ShowVolume();
}

// Returning early when the text already matches keeps setText from moving the cursor while the
// user types. Filling stops setText from calling VolumeTextChanged again.
void TRX_EditInstrumentForm::ShowVolume() {
  const QString shown = QString::number(Edited->Volume);
  if (InstrumentVolumeEdit->text() == shown) return;
  const bool filling = std::exchange(Filling, true);
  InstrumentVolumeEdit->setText(shown);
  Filling = filling;
}
