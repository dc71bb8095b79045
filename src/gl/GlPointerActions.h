#pragma once
// What the client-array pointer calls of ES1 and of its extensions hand the
// driver: the recorded pointer value (the field after the pointer as
// recorded) is an offset into the bound buffer as it was; an address of the
// recording process goes on as the player's stand-in, until a draw gives the
// array its recorded block.

#include "gl/GlBufferSizes.h"
#include "model/ScalarTypes.h"

// glColorPointer, glMatrixIndexPointerOES and the like, given the call's
// argument view: size, type, stride, the pointer as recorded, the pointer value.
template <typename Args, typename Entry>
void PassSizedArrayPointer(const Args& args, Entry entry, CLiveBufferSizes::GetIntegervFn getIntegerv)
{
    entry(args.size(), args.type(), args.stride(), LiveArrayPointer(args.pointerPlayback(), getIntegerv));
}
