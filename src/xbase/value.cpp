/*
 * Builds and reads values. Each factory starts from NIL, constructs the payload for its type in
 * the union, and only then sets type_, because release() and the copy and move operations use
 * type_ to decide which union member is live. Accessors fall back to the shared neutral objects
 * below when the type differs.
 */
#include "xbase/value.h"

namespace xb {

namespace {
// These let s(), a(), b() and o() return a reference even when the value holds no such payload.
const std::string kEmptyString;
const ArrayPtr kNullArray;
const BlockPtr kNullBlock;
const ObjectPtr kNullObject;
}  // namespace

Value Value::str(std::string s) {
  Value v;
  new (&v.str_) std::string(std::move(s));
  v.type_ = Type::Char;
  return v;
}

Value Value::memo(std::string s) {
  Value v;
  new (&v.str_) std::string(std::move(s));
  v.type_ = Type::Memo;
  return v;
}

Value Value::num(double d, int width, int dec) {
  Value v;
  v.type_ = Type::Num;
  v.num_ = d;
  v.width_ = static_cast<int16_t>(width);
  v.dec_ = static_cast<int16_t>(dec);
  return v;
}

Value Value::date(int32_t day_number) {
  Value v;
  v.type_ = Type::Date;
  v.num_ = day_number;
  return v;
}

Value Value::logical(bool b) {
  Value v;
  v.type_ = Type::Logical;
  v.num_ = b ? 1.0 : 0.0;
  return v;
}

Value Value::array(ArrayPtr a) {
  Value v;
  // A null pointer becomes a new empty array, so empty() below can read a()->items.
  new (&v.arr_) ArrayPtr(a ? std::move(a) : std::make_shared<Array>());
  v.type_ = Type::Array;
  return v;
}

Value Value::array(std::vector<Value> items) {
  auto a = std::make_shared<Array>();
  a->items = std::move(items);
  return array(std::move(a));
}

Value Value::block(BlockPtr b) {
  Value v;
  new (&v.blk_) BlockPtr(std::move(b));
  v.type_ = Type::Block;
  return v;
}

Value Value::object(ObjectPtr o) {
  Value v;
  new (&v.obj_) ObjectPtr(std::move(o));
  v.type_ = Type::Object;
  return v;
}

const std::string& Value::s() const { return is_str() ? str_ : kEmptyString; }

const ArrayPtr& Value::a() const {
  return type_ == Type::Array ? arr_ : kNullArray;
}
const BlockPtr& Value::b() const {
  return type_ == Type::Block ? blk_ : kNullBlock;
}
const ObjectPtr& Value::o() const {
  return type_ == Type::Object ? obj_ : kNullObject;
}

bool Value::empty() const {
  switch (type_) {
    case Type::Nil: return true;
    case Type::Char:
    case Type::Memo:
      // Blanks, tabs, CR and LF count as empty, so " \r\n" is empty.
      for (char c : str_)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
      return true;
    case Type::Num: return num_ == 0.0;
    case Type::Date: return num_ == 0.0;
    case Type::Logical: return num_ == 0.0;
    case Type::Array: return a()->items.empty();
    case Type::Block:
    case Type::Object: return false;
  }
  return true;
}

}  // namespace xb
