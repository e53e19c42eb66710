/*
 * Words a refused profile, leaving outcomes inside it to UnitFailureText.
 */
#include "batch/window/ProfileRefusalText.h"

#include "batch/window/UnitFailureText.h"

QString ProfileRefusalText::of(const ProfileRefusal& r)
{
    return describe(r, Speech::Voice::Current, &UnitFailureText::ofOutcome);
}
