#pragma once
// Which files a batch renders and where each picture goes: INPUT arguments (files, and
// folders searched for the extensions the viewer's file dialog offers), name lists,
// output names under the output folder, and the shard a run takes.
#include <istream>
#include <string>
#include <vector>

#include "tools/render_options.h"

struct RenderInput {
    std::string path;      // the file to load, as found
    std::string relative;  // its name under the output folder, extension still on
};

// .fit, .fits, .fts, .bmp and .fz, and .fit.gz, .fits.gz and .fts.gz, in any letter case:
// the file dialog's choices, its packed ones only where they name FITS files.
bool HasImageExtension(const std::string& name);

struct FolderError {
    std::string folder;
    std::string reason;
};

struct DiscoveredInputs {
    std::vector<RenderInput> inputs;  // sorted by path, each path once
    std::vector<FolderError> errors;  // folders that could not be read, sorted by name
};

// Each argument that is a folder gives the entries under it whose names carry an image
// extension (whatever they are: a folder or FIFO so named fails later like any file the
// viewer cannot load), relative to it; recursive also searches its sub-folders (not
// following links to folders). Any other argument is a file input named by its base
// name, whether or not it exists.
DiscoveredInputs DiscoverInputs(const std::vector<std::string>& arguments, bool recursive);

// The names in a list, one a line; a CR before the LF and empty lines are dropped.
std::vector<std::string> ReadNameList(std::istream& in);

// Inputs k (counting from 0 in the order given) with k mod count = index.
std::vector<RenderInput> TakeShard(const std::vector<RenderInput>& inputs, const Shard& shard);

// folder + "/" + relative with its extension (after the last "." of the last name part)
// replaced by .png or .pgm, or added when it has none.
std::string OutputPathFor(const std::string& folder, const std::string& relative, OutputFormat format);
