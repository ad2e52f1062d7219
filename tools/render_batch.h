#pragma once
// The batch form of velmora-render: many inputs rendered on a pool of workers into an
// output folder, each written under a temporary name and renamed when complete.
#include "tools/render_file.h"
#include "tools/render_options.h"

// Renders every input options name (after the shard is taken) with palette. Failures are
// told on standard error as "velmora-render: FILE: reason" and skipped. Returns the
// exit status: 0 when every file was written or skipped, 1 when any failed, 2 when the
// list (--from) cannot be read as one.
int RunBatch(const RenderOptions& options, const Palette& palette);
