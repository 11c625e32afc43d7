// Where a search sends what it finds: a small non-owning reference to a callable (a function
// pointer and the object it is called on), the one sink type of both searches, every driver and
// every front end. Calling one is one indirect call; making one allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

namespace common {

template <class Signature>
class CallRef;

// F is an object that Ref, a CallRef of R(Args...), may refer to: callable so, and no Ref itself
// (which is copied as it is).
template <class F, class Ref, class R, class... Args>
concept referable = !std::is_same_v<std::remove_cvref_t<F>, Ref> &&
                    std::is_invocable_r_v<R, std::remove_reference_t<F>&, Args...>;

// Calls function(context, args...). Made from a function and its context, or from any object
// callable with Args (a lambda, a class with an operator()), which it refers to without owning
// it: the object must outlive every call. Empty by default; an empty one must not be called.
template <class R, class... Args>
class CallRef<R(Args...)> {
 public:
  using Function = R (*)(void* context, Args... args);

  constexpr CallRef() noexcept = default;
  constexpr CallRef(Function function, void* context) noexcept
      : function_(function), context_(context) {}

  // Refers to callable. Implicit, so that a sink object or a lambda is passed where a sink is
  // asked for; a temporary lives until the end of the call it is passed to.
  template <referable<CallRef, R, Args...> F>
  // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): referable leaves CallRef out
  constexpr CallRef(F&& callable) noexcept
      : function_(&call<std::remove_reference_t<F>>),
        // call restores the object's own type, const included
        context_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))) {}

  R operator()(Args... args) const { return function_(context_, std::forward<Args>(args)...); }

  [[nodiscard]] explicit constexpr operator bool() const noexcept { return function_ != nullptr; }

 private:
  template <class F>
  static R call(void* context, Args... args) {
    return (*static_cast<F*>(context))(std::forward<Args>(args)...);
  }

  Function function_ = nullptr;
  void* context_ = nullptr;
};

// Takes one set a search found, in the run's order: the seed first, then the other members as
// the search orders them. May raise (a write that fails); the search then ends with that.
using SetSink = CallRef<void(std::span<const std::int32_t> members)>;

}  // namespace common
