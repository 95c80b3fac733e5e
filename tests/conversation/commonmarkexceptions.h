#pragma once

#include <QList>

// The CommonMark inline examples that the renderer renders differently on
// purpose, each with its reason.

// The reason example number differs, or nothing when it should agree.
const char *commonMarkException(int number);

QList<int> listedCommonMarkExceptions();

// The same for the block examples and the formatted renderer.
const char *commonMarkBlockException(int number);

QList<int> listedCommonMarkBlockExceptions();
