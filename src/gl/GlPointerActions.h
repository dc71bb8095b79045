#pragma once
// What the client-array pointer calls of ES1 and of its extensions hand the
// driver: the recorded pointer value (the field after the pointer as
// recorded) is an offset into the bound buffer as it was; an address of the
// recording process goes on as the player's stand-in, until a draw gives the
// array its recorded block.

#include "gl/GlBufferSizes.h"
#include "model/CallArgs.h"
#include "model/ScalarTypes.h"

// glColorPointer, glMatrixIndexPointerOES and the like: size, type, stride,
// the pointer as recorded, the pointer value.
template <typename Entry>
void PassSizedArrayPointer(const CCallArgs& args, Entry entry, CLiveBufferSizes::GetIntegervFn getIntegerv)
{
    entry(args.Get<TintType<17>>(0).GetValue(), args.Get<TGLenum>(1).GetValue(), args.Get<TintType<18>>(2).GetValue(),
          LiveArrayPointer(args.Get<TPointer>(4).GetValue(), getIntegerv));
}
