#pragma once

#include <QStringList>

// The drives the window offers to write a copy of the channel list to: USB
// sticks, card readers and the like, as the user has them mounted now. The
// window asks each time its menu opens, so drives come and go with no signal.
class RemovableDrives
{
public:
    virtual ~RemovableDrives();

    // The root folders (mount points) of the removable drives mounted now, in
    // the order the system mounted them, each once. Empty when there are none
    // or they cannot be found out; never throws.
    virtual QStringList roots() const = 0;
};
