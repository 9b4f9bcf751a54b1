// Where the engine's data values meet JSON: a parsed document read through DataView without a copy, and saved
// DataValues handed over as JSON. The data values are JSON underneath, so numbers, texts and the order of
// members are exactly those of the document.
#pragma once

#include "engine/serial/data_value.h"
#include "engine/serial/json.h"
#include "engine/serial/reflect.h"

namespace sk {

// A view of the JSON value; the value must outlive the view.
DataView ViewOf(const Json& json);
// The JSON value behind a view (a null value for a view of nothing).
const Json& JsonOf(DataView view);
DataValue ToDataValue(Json json);
Json ToJsonValue(DataValue value);
// A type's fields read from and saved as JSON.
inline void LoadFields(FieldLister& fields, const Json& json, LoadContext& c) { LoadFields(fields, ViewOf(json), c); }
inline Json SaveFieldsJson(FieldLister& fields, SaveContext& c) { return ToJsonValue(SaveFields(fields, c)); }

// For messages, as DataView::TypeName: "a list", "the number 3.5", ...
std::string JsonTypeName(const Json& json);

}  // namespace sk
