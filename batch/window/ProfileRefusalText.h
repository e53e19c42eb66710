#pragma once

#include "batch/ProfileRefusal.h"

#include <QString>

// A refused profile in the window's language, made when it is shown: the texts kt70ctl says in English.
// What the layer below says only in English (a JSON fault, a value of a parameter) stays as it says it,
// after the window's own words.
class ProfileRefusalText {
public:
    static QString of(const ProfileRefusal& refusal);
};
