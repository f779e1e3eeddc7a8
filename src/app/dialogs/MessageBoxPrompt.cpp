/*
 * Shows the program's questions as QMessageBox dialogs. Ask hands AskHere to
 * TUiThreadPrompt::OnUiThread. AskHere builds the box with MakeBox, lets the responder or the user
 * pick a button, and AnswerOf turns that button into a TPromptAnswer that belongs to the button
 * set asked for. MakeBox and AnswerOf are static, so a box and its answer can be checked without
 * asking.
 */
#include "app/dialogs/MessageBoxPrompt.h"

#include <QApplication>
#include <QWidget>

#include "app/dialogs/UiThreadPrompt.h"

TMessageBoxPrompt::TMessageBoxPrompt(QWidget* parent) : Parent(parent) {}

TPromptAnswer TMessageBoxPrompt::Ask(const std::string& text, TPromptIcon icon,
                                     TPromptButtons buttons) {
  return TUiThreadPrompt::OnUiThread([&] { return AskHere(text, icon, buttons); }, buttons);
}

TPromptAnswer TMessageBoxPrompt::AskHere(const std::string& text, TPromptIcon icon,
                                         TPromptButtons buttons) {
  // A modal window that is up takes precedence as parent, so the box stacks above it (the export
  // log, for one) rather than behind it. Only when none is up does the stored parent own the box,
  // and that parent may be null.
  QWidget* parent = QApplication::activeModalWidget();
  if (parent == nullptr) parent = Parent.data();
  const std::unique_ptr<QMessageBox> box = MakeBox(text, icon, buttons, parent);
  QMessageBox::StandardButton pressed = QMessageBox::NoButton;
  // A responder replaces exec(), so no nested event loop runs and the box is never shown. Whatever
  // button it returns goes through AnswerOf like a real press.
  if (Responder) {
    pressed = Responder(*box);
  } else {
    box->exec();
    // A box closed without a button (its window closed) reports the escape button.
    pressed = box->standardButton(box->clickedButton());
  }
  // The pressed button is mapped against the button set asked for, not taken at face value.
  return AnswerOf(pressed, buttons);
}

std::unique_ptr<QMessageBox> TMessageBoxPrompt::MakeBox(const std::string& text, TPromptIcon icon,
                                                        TPromptButtons buttons, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(QStringLiteral("Ruxbeat"));
  box->setTextFormat(Qt::PlainText);
  box->setText(QString::fromStdString(text));
  switch (icon) {
    case TPromptIcon::Information:
      box->setIcon(QMessageBox::Information);
      break;
    case TPromptIcon::Warning:
      box->setIcon(QMessageBox::Warning);
      break;
    case TPromptIcon::Error:
      box->setIcon(QMessageBox::Critical);
      break;
    case TPromptIcon::Confirmation:
      box->setIcon(QMessageBox::Question);
      break;
  }
  // Each button set fixes a default and an escape button. Escape presses Ok for Ok, No for YesNo,
  // and Cancel for YesNoCancel and SaveAsCancel.
  switch (buttons) {
    case TPromptButtons::Ok:
      box->setStandardButtons(QMessageBox::Ok);
      box->setDefaultButton(QMessageBox::Ok);
      box->setEscapeButton(QMessageBox::Ok);
      break;
    case TPromptButtons::YesNo:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box->setDefaultButton(QMessageBox::Yes);
      box->setEscapeButton(QMessageBox::No);
      break;
    case TPromptButtons::YesNoCancel:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box->setDefaultButton(QMessageBox::Yes);
      box->setEscapeButton(QMessageBox::Cancel);
      break;
    case TPromptButtons::SaveAsCancel:
      box->setStandardButtons(QMessageBox::Save | QMessageBox::Cancel);
      // Only the label changes: the button still reports QMessageBox::Save, which AnswerOf maps to
      // Yes.
      box->button(QMessageBox::Save)->setText(QStringLiteral("Save as..."));
      box->setDefaultButton(QMessageBox::Save);
      box->setEscapeButton(QMessageBox::Cancel);
      break;
  }
  return box;
}

TPromptAnswer TMessageBoxPrompt::AnswerOf(QMessageBox::StandardButton pressed,
                                          TPromptButtons buttons) {
  const bool yesNo = buttons == TPromptButtons::YesNo || buttons == TPromptButtons::YesNoCancel;
  // A button outside the asked set falls through to SafeAnswer, e.g. Ok under YesNo, Cancel under
  // YesNo, or NoButton from a responder.
  switch (pressed) {
    case QMessageBox::Ok:
      if (buttons == TPromptButtons::Ok) return TPromptAnswer::Ok;
      break;
    case QMessageBox::Yes:
      if (yesNo) return TPromptAnswer::Yes;
      break;
    case QMessageBox::No:
      if (yesNo) return TPromptAnswer::No;
      break;
    case QMessageBox::Save:
      if (buttons == TPromptButtons::SaveAsCancel) return TPromptAnswer::Yes;
      break;
    case QMessageBox::Cancel:
      if (buttons == TPromptButtons::YesNoCancel || buttons == TPromptButtons::SaveAsCancel)
        return TPromptAnswer::Cancel;
      break;
    default:
      break;
  }
  return TPrompt::SafeAnswer(buttons);
}
