#pragma once

namespace rendo {

// The usage status of a data set (STATUS of its information file and of the data list), as stored.
struct TDataStatus
{
    enum : int
    {
        Unknown = 0,
        Free = 1,
        InUse = 2,
        Locked = 3,
        Saving = 4,
        Restoring = 5,
        Copying = 6,
        Pasting = 7,
        Deleting = 8,
        BeingCreated = 9,
        Damaged = 10
    };
};

} // namespace rendo
