#include "removabledrives.h"

// Defined here so the class's type information has one home.
RemovableDrives::~RemovableDrives() = default;
