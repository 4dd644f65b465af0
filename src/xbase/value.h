// Value: one xBase value. NIL, C (bytes), N (a double with the width and
// decimals that STR and TRANSFORM show), D (a day number, 0 = blank date),
// L, A (an array shared by reference), B (a code block), O (an object) and
// M (memo text, bytes like C).
//
// Text is always CP1252 bytes, exactly as a table holds it. Values are cheap
// to copy: arrays, blocks and objects are shared pointers, so copying an
// array value copies the reference, as xBase does.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xb {

enum class Type : char {
  Nil = 'U',
  Char = 'C',
  Num = 'N',
  Date = 'D',
  Logical = 'L',
  Array = 'A',
  Block = 'B',
  Object = 'O',
  Memo = 'M',
};

class Value;
class Block;
class Object;

// An xBase array: a vector of values shared by every value that refers to it.
struct Array {
  std::vector<Value> items;
};

using ArrayPtr = std::shared_ptr<Array>;
using BlockPtr = std::shared_ptr<Block>;
using ObjectPtr = std::shared_ptr<Object>;

class Value {
 public:
  Value() noexcept : blank_{} {}  // NIL
  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() { release(); }

  static Value nil() { return Value(); }
  static Value str(std::string s);
  // The text of `size` bytes at `data`, built in place (no string moved in).
  static Value str(const char* data, size_t size) {
    Value v;
    new (&v.str_) std::string(data, size);
    v.type_ = Type::Char;
    return v;
  }
  static Value memo(std::string s);
  // A number. width < 0 means "the default width for this number" (10 for
  // integers, as xBase shows them); dec is the count of decimals shown.
  // A width >= 0 is the total width, sign, point and decimals included, as
  // a DBF field's length (N 10,2 is width 10, dec 2); see number_format.h.
  static Value num(double d, int width = -1, int dec = 0);
  static Value integer(long long n) { return num(static_cast<double>(n)); }
  static Value date(int32_t day_number);  // 0 is the blank date
  static Value logical(bool b);
  static Value array(ArrayPtr a);
  static Value array(std::vector<Value> items);
  static Value block(BlockPtr b);
  static Value object(ObjectPtr o);

  Type type() const { return type_; }
  char type_letter() const { return static_cast<char>(type_); }
  bool is_nil() const { return type_ == Type::Nil; }
  bool is_str() const { return type_ == Type::Char || type_ == Type::Memo; }
  bool is_num() const { return type_ == Type::Num; }
  bool is_date() const { return type_ == Type::Date; }
  bool is_logical() const { return type_ == Type::Logical; }
  bool is_array() const { return type_ == Type::Array; }
  bool is_block() const { return type_ == Type::Block; }
  bool is_object() const { return type_ == Type::Object; }

  // Accessors return a neutral value when the type differs ("" , 0, false,
  // blank date, null pointer); callers that care check type() first.
  const std::string& s() const;
  double n() const { return type_ == Type::Num ? num_ : 0.0; }
  int width() const { return width_; }
  int dec() const { return dec_; }
  int32_t d() const { return type_ == Type::Date ? static_cast<int32_t>(num_) : 0; }
  bool l() const { return type_ == Type::Logical && num_ != 0.0; }
  const ArrayPtr& a() const;
  const BlockPtr& b() const;
  const ObjectPtr& o() const;

  // Changes only the display width/decimals of a number.
  void set_num_format(int width, int dec) { width_ = static_cast<int16_t>(width); dec_ = static_cast<int16_t>(dec); }

  // True for NIL, "" or blanks only, 0, blank date, .F., an empty array.
  bool empty() const;

 private:
  void release() noexcept;
  void take_payload(Value&& other) noexcept;  // this holds no payload

  Type type_ = Type::Nil;
  int16_t width_ = -1;
  int16_t dec_ = 0;
  double num_ = 0.0;  // N value, D day number, L as 0/1
  // The payload of the type in type_ (none for NIL, N, D and L): values are
  // copied and moved often, so they carry only what their type needs.
  // The bytes start zeroed so that no compiler sees a payload read before
  // it was written.
  union {
    unsigned char blank_[sizeof(std::string)];
    std::string str_;  // C and M
    ArrayPtr arr_;
    BlockPtr blk_;
    ObjectPtr obj_;
  };
};

inline Value::Value(const Value& other)
    : type_(Type::Nil), width_(other.width_), dec_(other.dec_), num_(other.num_), blank_{} {
  switch (other.type_) {
    case Type::Char:
    case Type::Memo: new (&str_) std::string(other.str_); break;
    case Type::Array: new (&arr_) ArrayPtr(other.arr_); break;
    case Type::Block: new (&blk_) BlockPtr(other.blk_); break;
    case Type::Object: new (&obj_) ObjectPtr(other.obj_); break;
    default: break;
  }
  type_ = other.type_;
}

inline Value::Value(Value&& other) noexcept
    : width_(other.width_), dec_(other.dec_), num_(other.num_), blank_{} {
  take_payload(std::move(other));
}

// Both assignments build the new content before letting the old go: the
// source may live inside what this value holds (an element of its array).
inline Value& Value::operator=(const Value& other) {
  if (this != &other) *this = Value(other);
  return *this;
}

inline Value& Value::operator=(Value&& other) noexcept {
  if (this == &other) return *this;
  Value incoming(std::move(other));
  release();
  width_ = incoming.width_;
  dec_ = incoming.dec_;
  num_ = incoming.num_;
  take_payload(std::move(incoming));
  return *this;
}

inline void Value::take_payload(Value&& other) noexcept {
  switch (other.type_) {
    case Type::Char:
    case Type::Memo: new (&str_) std::string(std::move(other.str_)); break;
    case Type::Array: new (&arr_) ArrayPtr(std::move(other.arr_)); break;
    case Type::Block: new (&blk_) BlockPtr(std::move(other.blk_)); break;
    case Type::Object: new (&obj_) ObjectPtr(std::move(other.obj_)); break;
    default: break;
  }
  type_ = other.type_;
}

inline void Value::release() noexcept {
  switch (type_) {
    case Type::Char:
    case Type::Memo: str_.~basic_string(); break;
    case Type::Array: arr_.~ArrayPtr(); break;
    case Type::Block: blk_.~BlockPtr(); break;
    case Type::Object: obj_.~ObjectPtr(); break;
    default: break;
  }
  type_ = Type::Nil;
}

using Args = std::vector<Value>;

// A code block: a compiled closure with its parameters. text() is the source
// the block came from, when it has one ("{|| ...}").
class Block {
 public:
  virtual ~Block() = default;
  virtual Value call(Args& args) = 0;
  virtual std::string text() const { return {}; }
};

// An object that answers messages by name (`obj:name`, `obj:name := v`,
// `obj:method(args)`). Names arrive in upper case. An assignment is sent as
// the message name prefixed with "_" and the new value as its argument, the
// usual xBase convention.
class Object {
 public:
  virtual ~Object() = default;
  virtual std::string class_name() const = 0;
  // Returns false when the object does not understand the message.
  virtual bool send(const std::string& message, Args& args, Value& result) = 0;
};

}  // namespace xb
