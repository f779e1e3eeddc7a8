#pragma once

#include <initializer_list>
#include <string>

#include "model/DrumPattern.h"
#include "model/DrumTrack.h"
#include "model/Song.h"

// The first slots of a track as one character each: '.' empty, 's' single hit, 'T' tuplet
// head, '-' continuation slot. Makes tuplet layouts readable in assertions.
std::string Layout(const TDrumTrack& track);

// Every field of the object (hits, velocities, instruments, sequence) as text, so a test can
// show that a refused operation left everything exactly as it was. Instruments are named by
// their index in `song` when one is given.
std::string Snapshot(const TDrumTrack& track, const TSong* song = nullptr);
std::string Snapshot(const TDrumPattern& pattern, const TSong* song = nullptr);
std::string Snapshot(const TSong& song);

// Empty when the layout invariants hold; otherwise what is wrong.
std::string CheckTrack(const TDrumTrack& track);
std::string CheckPattern(const TDrumPattern& pattern);
std::string CheckSong(const TSong& song);

TVelocities Velocities(std::initializer_list<int> values);
