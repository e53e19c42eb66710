#pragma once

#include "batch/ProfileRefusal.h"

#include <QCoreApplication>
#include <QString>

// A refused profile in the window's language, made when it is shown. What the layer below says only
// in English (a JSON fault, a value of a parameter) stays as it says it, after the window's own words.
class ProfileRefusalText {
    Q_DECLARE_TR_FUNCTIONS(ProfileRefusalText)
public:
    static QString of(const ProfileRefusal& refusal);
};
