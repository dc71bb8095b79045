#pragma once
// One ES3 call being played, as the actions see it. The actions share the ES2
// actions' results and their argument and block checks: an ES3 context is an
// ES2 one whose host is the ES3 table.

#include "gl/Es3Host.h"
#include "gles2/Es2ActionSupport.h"

typedef EEs2ActionResult EEs3ActionResult;
const EEs3ActionResult kEs3Continue = kEs2Continue;
const EEs3ActionResult kEs3ReturnTrue = kEs2ReturnTrue;
const EEs3ActionResult kEs3ReturnFalse = kEs2ReturnFalse;

// The ES2 part (engine, record, the ES2 host for the client-array walk) with
// the ES3 table as `host`, through which every ES3 action calls.
struct SEs3CallContext : public SEs2CallContext
{
    SEs3Host* host;
};

typedef EEs3ActionResult (*Es3Action)(SEs3CallContext& call);
