/*
 * Backs the engine's data values with the JSON library. A DataView carries an untyped pointer to a
 * Json node and a DataValue owns a Json inside its Impl; DataAccess turns either into a Json, and
 * the accessors then ask the library. Views own nothing, so the document or DataValue behind them
 * must stay alive and keep its nodes in place while they are used. Null comes in two forms, a
 * missing node or Impl and a stored null, and IsNull is true for both.
 */
#include "engine/serial/data_json.h"

namespace sk {

struct DataValue::Impl {
  Json json;
};

// The one place that knows what a view and a value hold.
struct DataAccess {
  // A view of nothing gets one shared static null, so callers have a valid reference without
  // checking the pointer first.
  static const Json& Of(DataView v) {
    static const Json kNull;
    return v.node_ ? *static_cast<const Json*>(v.node_) : kNull;
  }
  static DataView View(const Json& j) { return DataView(&j); }
  // Creates the Impl on the first write, so the reference can be assigned to directly.
  static Json& Mutable(DataValue& v) {
    if (!v.impl_) v.impl_ = std::make_unique<DataValue::Impl>();
    return v.impl_->json;
  }
  // Moves the Json out rather than copying it; without an Impl the result is a null Json.
  static Json Take(DataValue&& v) { return v.impl_ ? std::move(v.impl_->json) : Json(); }
};

namespace {
const Json& J(DataView v) { return DataAccess::Of(v); }
}  // namespace

DataView ViewOf(const Json& json) { return DataAccess::View(json); }
const Json& JsonOf(DataView view) { return J(view); }

// A null document gets no Impl, the same state as a default DataValue.
DataValue ToDataValue(Json json) {
  DataValue v;
  if (!json.is_null()) DataAccess::Mutable(v) = std::move(json);
  return v;
}

Json ToJsonValue(DataValue value) { return DataAccess::Take(std::move(value)); }

std::string JsonTypeName(const Json& json) { return ViewOf(json).TypeName(); }

// ---- DataView ----

bool DataView::IsNull() const { return J(*this).is_null(); }
bool DataView::IsBool() const { return J(*this).is_boolean(); }
bool DataView::IsNumber() const { return J(*this).is_number(); }
// Unsigned counts as integer in the library: a parsed 5 passes both this and IsUnsigned, while -5
// passes only this.
bool DataView::IsInteger() const { return J(*this).is_number_integer(); }
bool DataView::IsUnsigned() const { return J(*this).is_number_unsigned(); }
bool DataView::IsFloat() const { return J(*this).is_number_float(); }
bool DataView::IsString() const { return J(*this).is_string(); }
bool DataView::IsArray() const { return J(*this).is_array(); }
bool DataView::IsObject() const { return J(*this).is_object(); }

bool DataView::Bool() const { return J(*this).get<bool>(); }
long long DataView::Int() const { return J(*this).get<long long>(); }
uint64_t DataView::Uint() const { return J(*this).get<uint64_t>(); }
double DataView::Double() const { return J(*this).get<double>(); }
const std::string& DataView::Text() const { return J(*this).get_ref<const std::string&>(); }

size_t DataView::Size() const { return J(*this).size(); }
// Bounds-checked: an index past the end, or a value that is not a list, throws.
DataView DataView::At(size_t index) const { return DataView(&J(*this).at(index)); }

DataView DataView::Find(std::string_view key) const {
  const Json& j = J(*this);
  // Returning nothing instead of throwing lets lookups be chained: Find("a").Find("b") gives
  // nothing when "a" is missing or is not an object.
  if (!j.is_object()) return {};
  auto it = j.find(key);
  return it == j.end() ? DataView() : DataView(&*it);
}

void DataView::ForEachMember(const std::function<void(const std::string&, DataView)>& fn) const {
  const Json& j = J(*this);
  if (!j.is_object()) return;
  for (auto it = j.begin(); it != j.end(); ++it) fn(it.key(), DataView(&it.value()));
}

std::string DataView::Dump() const {
  // Invalid UTF-8 in a text is replaced rather than fatal: a message must never throw.
  return J(*this).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string DataView::TypeName() const {
  const Json& j = J(*this);
  switch (j.type()) {
    case Json::value_t::null: return "nothing (null)";
    case Json::value_t::boolean: return "a true/false value";
    case Json::value_t::string: return "the text " + Dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + Dump();
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "an unreadable value";
  }
}

// ---- DataValue ----

DataValue::DataValue() = default;
DataValue::DataValue(std::string text) { DataAccess::Mutable(*this) = std::move(text); }
DataValue::DataValue(DataView view) {
  if (!J(view).is_null()) DataAccess::Mutable(*this) = J(view);
}
DataValue DataValue::Array() {
  DataValue v;
  DataAccess::Mutable(v) = Json::array();
  return v;
}
DataValue DataValue::Object() {
  DataValue v;
  DataAccess::Mutable(v) = Json::object();
  return v;
}

// Clones the Impl, so no two values share one and changing the copy leaves the source alone.
DataValue::DataValue(const DataValue& other) {
  if (other.impl_) impl_ = std::make_unique<Impl>(*other.impl_);
}
DataValue::DataValue(DataValue&& other) noexcept = default;
DataValue& DataValue::operator=(const DataValue& other) {
  if (this != &other) impl_ = other.impl_ ? std::make_unique<Impl>(*other.impl_) : nullptr;
  return *this;
}
DataValue& DataValue::operator=(DataValue&& other) noexcept = default;
DataValue::~DataValue() = default;

void DataValue::SetBool(bool v) { DataAccess::Mutable(*this) = v; }
void DataValue::SetInt(long long v) { DataAccess::Mutable(*this) = v; }
void DataValue::SetUint(uint64_t v) { DataAccess::Mutable(*this) = v; }
void DataValue::SetDouble(double v) { DataAccess::Mutable(*this) = v; }

// A null element is still appended, as a null entry. Pushing onto a value that is neither null nor
// a list throws.
void DataValue::PushBack(DataValue element) { DataAccess::Mutable(*this).push_back(DataAccess::Take(std::move(element))); }
void DataValue::Set(std::string_view key, DataValue value) {
  DataAccess::Mutable(*this)[std::string(key)] = DataAccess::Take(std::move(value));
}

// Unlike a default DataView, the view of a null value points at the shared null node, so Exists()
// is true for it.
DataView DataValue::View() const { return impl_ ? DataView(&impl_->json) : DataView(&J(DataView())); }

// Compares content: a missing Impl equals a stored null, and numbers compare across kinds, so 3
// equals 3.0.
bool DataValue::operator==(const DataValue& other) const { return J(View()) == J(other.View()); }

}  // namespace sk
