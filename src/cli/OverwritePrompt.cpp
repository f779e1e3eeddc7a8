/*
 * Constructing a TOverwritePrompt makes it the current TPrompt, and destroying it puts back the
 * previous one. Ask runs the optional callback, prints other messages to stderr, and settles
 * yes/no questions from --force, then from interactivity, then from a line of standard input.
 */
#include "cli/OverwritePrompt.h"

#include <cstdio>
#include <iostream>

#include "cli/TerminalText.h"

TOverwritePrompt::TOverwritePrompt(bool force, bool interactive, std::function<void()> beforeAsking)
    : Force(force),
      Interactive(interactive),
      BeforeAsking(std::move(beforeAsking)),
      Previous(TPrompt::SetCurrent(this)) {}

// Nested prompts unwind correctly only if they are destroyed in the reverse order of their
// creation.
TOverwritePrompt::~TOverwritePrompt() {
  TPrompt::SetCurrent(Previous);
}

TPromptAnswer TOverwritePrompt::Ask(const std::string& question, TPromptIcon,
                                    TPromptButtons buttons) {
  if (BeforeAsking) BeforeAsking();
  const std::string text = TerminalMessage(question);
  if (buttons != TPromptButtons::YesNo) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return buttons == TPromptButtons::Ok ? TPromptAnswer::Ok : TPromptAnswer::Cancel;
  }
  if (Force) return TPromptAnswer::Yes;
  if (!Interactive) {
    std::fprintf(stderr, "%s\nNot overwritten: use --force to overwrite without asking.\n",
                 text.c_str());
    return TPromptAnswer::No;
  }
  std::fprintf(stderr, "%s [y/N] ", text.c_str());
  std::fflush(stderr);
  std::string answer;
  // End of input counts as No, and only a reply starting with y or Y is Yes.
  if (!std::getline(std::cin, answer)) return TPromptAnswer::No;
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y') ? TPromptAnswer::Yes
                                                                   : TPromptAnswer::No;
}
