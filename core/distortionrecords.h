#pragma once
// The distortion records (DPja, DQia, and those wcslib makes of SIP, DSS and WAT cards)
// checked before wcslib sets a distortion up: wcslib trusts the indices written in their
// field names, and a header that names an axis or a term that is not there makes it write
// outside what it allocated.
struct wcsprm;

// True when every record of wcs's prior and sequent distortion that wcslib reads by its
// field name carries whole indices that stay inside what its distortion holds, and the
// counts it sizes memory by are modest; false when one does not.
bool DistortionRecordsSafe(const wcsprm& wcs);
