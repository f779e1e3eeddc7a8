/*
 * A fixed table of General MIDI percussion notes and their names, which drum instruments search
 * linearly by note. SetMIDINote accepts a note only when some row holds it, and MIDINoteName
 * copies that row's name or clears the text when no row matches.
 */
#pragma once

#include <array>

// One row of the General MIDI percussion table.
struct TMIDIInstrument {
  // Zero is the "No Instrument" row: an instrument whose MIDINote is 0 sends nothing to the MIDI
  // output, and its name lookup yields "No Instrument".
  int Note;
  // A string literal that lives as long as the program; MIDINoteName copies it into a std::string.
  const char* Name;
};

// Row 0 means "no instrument"; rows 1..47 are the General MIDI Level 1 percussion key map,
// notes 35 to 81 in ascending order.
inline constexpr std::array<TMIDIInstrument, 48> MIDIInstruments = {{
    {0, "No Instrument"},   {35, "Acoustic Bass Drum"},
    {36, "Bass Drum 1"},    {37, "Side Stick"},
    {38, "Acoustic Snare"}, {39, "Hand Clap"},
    {40, "Electric Snare"}, {41, "Low Floor Tom"},
    {42, "Closed Hi-Hat"},  {43, "High Floor Tom"},
    {44, "Pedal Hi-Hat"},   {45, "Low Tom"},
    {46, "Open Hi-Hat"},    {47, "Low-Mid Tom"},
    {48, "Hi-Mid Tom"},     {49, "Crash Cymbal 1"},
    {50, "High Tom"},       {51, "Ride Cymbal 1"},
    {52, "Chinese Cymbal"}, {53, "Ride Bell"},
    {54, "Tambourine"},     {55, "Splash Cymbal"},
    {56, "Cowbell"},        {57, "Crash Cymbal 2"},
    {58, "Vibraslap"},      {59, "Ride Cymbal 2"},
    {60, "Hi Bongo"},       {61, "Low Bongo"},
    {62, "Mute Hi Conga"},  {63, "Open Hi Conga"},
    {64, "Low Conga"},      {65, "High Timbale"},
    {66, "Low Timbale"},    {67, "High Agogo"},
    {68, "Low Agogo"},      {69, "Cabasa"},
    {70, "Maracas"},        {71, "Short Whistle"},
    {72, "Long Whistle"},   {73, "Short Guiro"},
    {74, "Long Guiro"},     {75, "Claves"},
    {76, "Hi Wood Block"},  {77, "Low Wood Block"},
    {78, "Mute Cuica"},     {79, "Open Cuica"},
    {80, "Mute Triangle"},  {81, "Open Triangle"},
}};
