#include "core/distortionrecords.h"

#include <dis.h>
#include <lin.h>
#include <wcs.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// The counts wcslib sizes a Polynomial's memory by, kept to what real distortions use (a
// polynomial of degree 40 in two variables has 861 terms); beyond them its products
// overflow.
constexpr int kMaxAuxiliaries = 99;
constexpr int kMaxTerms = 999;
// wcslib turns a record value it reads as a count or an axis into an int unchecked; no
// distortion has a count or an axis beyond this.
constexpr double kMaxWholeValue = 9999.0;

std::vector<std::string_view> Parts(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (std::size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.')) {
        parts.push_back(text.substr(0, dot));
        text.remove_prefix(dot + 1);
    }
    parts.push_back(text);
    return parts;
}

// An index of a field name, as wcslib's scanf reads it; decimal digits only, so that an
// index is never missing (scanf would leave wcslib's variable unset).
std::optional<int> Index(std::string_view text)
{
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Two indices "p_q" (powers, or a coefficient's row and column).
bool IsIndexPair(std::string_view text)
{
    const std::size_t bar = text.find('_');
    return bar != std::string_view::npos && Index(text.substr(0, bar)) && Index(text.substr(bar + 1));
}

// The record's value as wcslib converts it to an int, when that conversion is defined.
std::optional<int> WholeValue(const dpkey& key)
{
    if (key.type == 0)
        return key.value.i;
    if (!(std::abs(key.value.f) <= kMaxWholeValue))
        return std::nullopt;
    return static_cast<int>(key.value.f);
}

bool InRange(std::optional<int> value, int low, int high) { return value && *value >= low && *value <= high; }

// The field name after its DPja or DQia keyword and the dot.
std::string_view FieldName(const dpkey& key)
{
    const std::string_view field(key.field, strnlen(key.field, sizeof key.field));
    const std::size_t dot = field.find('.');
    return dot == std::string_view::npos ? std::string_view() : field.substr(dot + 1);
}

// The number of variables (NAXES) of axis's distortion; the last record counts, as in wcslib.
int DistortionVariables(const disprm& dis, int axis)
{
    int variables = 0;
    for (int i = 0; i < dis.ndp; ++i)
        if (dis.dp[i].j == axis && FieldName(dis.dp[i]) == "NAXES")
            variables = WholeValue(dis.dp[i]).value_or(0);
    return variables;
}

bool IsPolynomial(const disprm& dis, int axis)
{
    return axis >= 1 && axis <= dis.naxis && std::strncmp(dis.dtype[axis - 1], "Polynomial", 10) == 0;
}

// A Polynomial's auxiliary-variable and term records: the variable indices stay within
// the distortion's variables, which wcslib checks against the axis count only.
bool PolynomialRecordSafe(const disprm& dis, const dpkey& key, const std::vector<std::string_view>& parts)
{
    const std::size_t size = parts.size();
    if (parts[0] == "AUX") {
        if (size != 4 || !Index(parts[1]) || !Index(parts[3]))
            return false;
        return !IsPolynomial(dis, key.j) || InRange(Index(parts[3]), 0, DistortionVariables(dis, key.j));
    }
    if (size < 3 || !Index(parts[1]))
        return false;
    if (size == 3)
        return parts[2] == "COEFF";
    if (size != 4 || !Index(parts[3]))
        return false;
    if (parts[2] == "VAR")
        return !IsPolynomial(dis, key.j) || InRange(Index(parts[3]), 1, DistortionVariables(dis, key.j));
    return parts[2] == "AUX";
}

bool RecordSafe(const disprm& dis, const dpkey& key)
{
    const std::string_view name = FieldName(key);
    if (name.empty())
        return true;  // wcslib refuses it unread
    const std::vector<std::string_view> parts = Parts(name);
    const std::string_view first = parts[0];
    const std::size_t size = parts.size();
    const bool forwardOrReverse = size > 1 && (parts[1] == "FWD" || parts[1] == "REV");
    if (first == "DOCORR" || first == "NAXES")
        return size == 1 && WholeValue(key);
    if (first == "NAUX")
        return size == 1 && InRange(WholeValue(key), 0, kMaxAuxiliaries);
    if (first == "NTERMS")
        return size == 1 && InRange(WholeValue(key), 1, kMaxTerms);
    if (first == "AXIS")
        return size == 2 && InRange(Index(parts[1]), 1, dis.naxis) && InRange(WholeValue(key), 1, dis.naxis);
    if (first == "OFFSET" || first == "SCALE")
        return size == 2 && InRange(Index(parts[1]), 1, dis.naxis);
    if (first == "AUX" || first == "TERM")
        return PolynomialRecordSafe(dis, key, parts);
    if (first == "TPD")
        return size == 3 && forwardOrReverse && Index(parts[2]);
    if (first == "TPV")
        return size == 2 && Index(parts[1]);
    if (first == "SIP")
        return size == 3 && forwardOrReverse && IsIndexPair(parts[2]);
    if (first == "DSS")
        return size == 3 && parts[1] == "AMD" && Index(parts[2]);
    if (first == "WAT") {
        if (size == 3)
            return (parts[1] == "CHBY" || parts[1] == "LEGR" || parts[1] == "MONO") && IsIndexPair(parts[2]);
        return size == 2 && (parts[1] != "POLY" || WholeValue(key));
    }
    return true;  // a name wcslib does not take apart: it ignores or refuses it
}

// wcslib rewrites a Polynomial (not "Polynomial*") of whole powers as a TPD, and one whose
// terms are all constants (degree 0) into an array of no elements: at least one of its
// powers must not be 0.
bool HasPower(const disprm& dis, int axis)
{
    for (int i = 0; i < dis.ndp; ++i) {
        const dpkey& key = dis.dp[i];
        const std::vector<std::string_view> parts = Parts(FieldName(key));
        if (key.j == axis && parts.size() == 4 && parts[0] == "TERM"
            && (parts[2] == "VAR" || parts[2] == "AUX") && dpkeyd(&key) != 0.0)
            return true;
    }
    return false;
}

bool DistortionSafe(const disprm* dis)
{
    if (dis == nullptr || dis->ndp == 0)
        return true;
    if (dis->ndp < 0 || dis->dp == nullptr)
        return false;
    for (int i = 0; i < dis->ndp; ++i)
        if (!RecordSafe(*dis, dis->dp[i]))
            return false;
    for (int axis = 1; axis <= dis->naxis; ++axis)
        if (std::strncmp(dis->dtype[axis - 1], "Polynomial", sizeof "Polynomial") == 0
            && !HasPower(*dis, axis))
            return false;
    return true;
}

}  // namespace

bool DistortionRecordsSafe(const wcsprm& wcs)
{
    return DistortionSafe(wcs.lin.dispre) && DistortionSafe(wcs.lin.disseq);
}
