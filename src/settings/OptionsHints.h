#pragma once

#include <string>

// The hint of the options dialog's humanizing list: its first line, an empty line, then one
// line per humanizing level with its largest deviation. Lines end with a lone carriage return.
std::string HumanizingHint();
