#pragma once
// Many photos loaded on a few threads at once, handed over in the order they were named.
// Only a few finished loads wait to be taken at any time, so the memory a batch needs does
// not grow with the number of photos: what the caller keeps of each is its own choice.

#include "loader/PhotoLoader.h"

#include <QStringList>

#include <cstddef>
#include <functional>

// Threads for a batch: one per core of the machine, at most this many, since past that the
// disk and the memory of the photos decoded at once count more than the cores.
inline constexpr unsigned kMaxBatchThreads = 8;
unsigned BatchThreadCount();

// Takes each finished load, in the order of `paths`; false stops the batch (no later
// photo is then delivered).
using PhotoBatchDelivery = std::function<bool(std::size_t index, PhotoLoadOutcome&& outcome)>;

// Loads every photo of `paths` as RunPhotoLoad does, on `threads` workers (0: the count
// above), and calls `deliver` on the calling thread as the loads finish, in order. Returns
// when every photo was delivered or `deliver` said stop. A single photo, or photos without
// a thread to be had, are loaded on the calling thread, one after the other.
void LoadPhotoBatch(const QStringList& paths, int pixelsPerInch, const PhotoBatchDelivery& deliver,
                    unsigned threads = 0);
