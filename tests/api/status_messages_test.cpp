// The one mapping from a failed call to the words a feature shows, and the call's kind
// that travels with every failure made from it.
#include "core/grpc/grpc_error.h"
#include "core/grpc/mapped_call.h"
#include "platform/ready_future.h"
#include "proto/brand.pb.h"
#include "test_helpers.h"

#include <QtCore/QPromise>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <gtest/gtest.h>

#include <atomic>

using namespace morvia;

namespace {

GrpcError call(int code, const QString& server = {}) { return GrpcError(code, server, QStringLiteral("/x.Y/Z")); }

class WordedFailure : public Failure {
 public:
  using Failure::Failure;
};

// How a call that failed with `thrown` ends once its continuation has mapped it to E.
template <class E, class Thrown>
std::optional<Failure> mappedAs(const Thrown& thrown) {
  return test::failureOf(mappedCall(failedFuture<int>(thrown), rethrowAs<E>(), [](int value) { return value; }));
}

}  // namespace

TEST(CallFailureText, TheCommonWordsAndAFeaturesOwn) {
  const CallFailureTexts product{.notFound = FailureText::fixed(QStringLiteral("Producto no encontrado."))};
  // Words of its own for a refusal, the server's "unknown" without a code, and a
  // conflict worded as any other failure.
  const CallFailureTexts promotion{.alreadyExists = {},
                                   .invalidArgument = FailureText::serverOr(QStringLiteral("Promoción inválida.")),
                                   .other = FailureText::serverOr(QStringLiteral("Error desconocido."))};
  struct Case {
    int code;
    QString server;
    const CallFailureTexts* texts;
    QString expected;
  };
  const CallFailureTexts common;
  const Case cases[] = {
      {4, QStringLiteral("deadline"), &common, QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo.")},
      {5, QStringLiteral("no row"), &product, QStringLiteral("Producto no encontrado.")},
      {5, QStringLiteral("no row"), &common, QStringLiteral("no row")},  // no text of its own: the server's
      {5, {}, &common, QStringLiteral("Error desconocido (5)")},
      {6, QStringLiteral("RUT duplicado"), &common, QStringLiteral("RUT duplicado")},
      {6, {}, &common, QStringLiteral("Conflicto al guardar.")},
      {6, {}, &promotion, QStringLiteral("Error desconocido.")},
      {14, QStringLiteral("connection refused"), &common, QStringLiteral("No se pudo conectar con el servidor.")},
      {9, QStringLiteral("Caja abierta"), &common, QStringLiteral("Caja abierta")},
      {13, {}, &common, QStringLiteral("Error desconocido (13)")},
      {3, {}, &promotion, QStringLiteral("Promoción inválida.")},
      {3, QStringLiteral("Nombre repetido"), &promotion, QStringLiteral("Nombre repetido")},
      {13, {}, &promotion, QStringLiteral("Error desconocido.")},
      // A method the server lacks says so, whatever the feature's fallback; a text of
      // the call's own (an answer the client could not take) stays.
      {12, {}, &common, GrpcError::unimplementedMessage()},
      {12, {}, &promotion, GrpcError::unimplementedMessage()},
      {12, QStringLiteral("El servidor no envió respuesta."), &common, QStringLiteral("El servidor no envió respuesta.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(callFailureText(call(c.code, c.server), *c.texts), c.expected);
  }
  // A failure that is not a failed call keeps its own words.
  EXPECT_EQ(callFailureText(Failure(QStringLiteral("disco lleno"), 14)), QStringLiteral("disco lleno"));
}

TEST(CallFailureText, EveryStatusHasItsKind) {
  const std::pair<int, CallFailure> kinds[] = {
      {14, CallFailure::Unavailable},        {4, CallFailure::Timeout},
      {5, CallFailure::NotFound},            {6, CallFailure::AlreadyExists},
      {3, CallFailure::InvalidArgument},     {9, CallFailure::FailedPrecondition},
      {7, CallFailure::PermissionDenied},    {8, CallFailure::ResourceExhausted},
      {16, CallFailure::Unauthenticated},    {13, CallFailure::Other},
      {2, CallFailure::Other},               {12, CallFailure::Other},
  };
  for (const auto& [code, kind] : kinds) {
    SCOPED_TRACE(code);
    EXPECT_EQ(call(code).callFailure(), kind);
    EXPECT_EQ(call(code).code(), code);
  }
  // A failure that merely looks like a call's is none.
  EXPECT_EQ(Failure(QStringLiteral("x"), 14, QStringLiteral("grpc-status 14 en /x.Y/Z")).callFailure(), CallFailure::None);
}

TEST(CallFailureText, AFeaturesWordingKeepsTheCallsKindWhereverItTravels) {
  const Failure travelled = Failure::from(std::make_exception_ptr(call(14)));
  EXPECT_TRUE(travelled.is<GrpcError>());
  EXPECT_TRUE(GrpcError::isGrpcFailure(travelled));
  EXPECT_FALSE(GrpcError::isGrpcFailure(Failure(QStringLiteral("x"), 14, QStringLiteral("grpc-status 14 en /x.Y/Z"))));

  // The feature's exception, thrown from a continuation and read on the other side.
  const auto failure = mappedAs<WordedFailure>(call(4));
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->is<WordedFailure>());
  EXPECT_EQ(failure->callFailure(), CallFailure::Timeout);
  EXPECT_EQ(failure->code(), 4);
  EXPECT_EQ(failure->message(), GrpcError::timeoutMessage());
  EXPECT_EQ(failure->detail(), call(4).detail()) << "the log still names the status and the method";

  // Any other failure passes as the type it was thrown with.
  const auto passed = mappedAs<Failure>(WordedFailure(QStringLiteral("roto")));
  ASSERT_TRUE(passed);
  EXPECT_TRUE(passed->is<WordedFailure>());
  EXPECT_EQ(passed->callFailure(), CallFailure::None);
}

TEST(MappedCall, MapsTheAnswerOrLetsTheFeatureWordAFailedCall) {
  // The answer through the map, on the thread the call finished on unless asked otherwise;
  // asked, on the program's pool, never on Qt's global one (its painting waits on that).
  EXPECT_EQ(test::await(mappedCall(readyFuture(20), rethrowAs<WordedFailure>(), [](int v) { return v + 1; })), 21);
  std::atomic<bool> onOurPool = false;
  EXPECT_EQ(test::await(mappedCall(
                readyFuture(20), rethrowAs<WordedFailure>(),
                [&](int v) {
                  onOurPool = backgroundPool()->contains(QThread::currentThread());
                  return v * 2;
                },
                backgroundPool())),
            40);
  EXPECT_TRUE(onOurPool);

  // A server's answer is emptied once mapped, before the mapped value is handed on (its
  // blocks go to a task of the pool, never to the UI thread); the call finishes once.
  QPromise<brand::ListBrandsResponse> promise;
  QFuture<brand::ListBrandsResponse> answered = promise.future();
  auto mapped = mappedCall(
      answered, rethrowAs<WordedFailure>(), [](const brand::ListBrandsResponse& a) { return a.brands_size(); },
      backgroundPool());
  promise.start();
  brand::ListBrandsResponse answer;
  for (int i = 0; i < 1000; ++i) answer.add_brands()->set_id("b" + std::to_string(i));
  promise.addResult(answer);
  promise.finish();
  EXPECT_EQ(test::await(std::move(mapped)), 1000);
  EXPECT_EQ(answered.result().brands_size(), 0) << "the answer was freed when mapped";

  // A rethrow may turn one kind of failed call into an answer (a terminal without
  // signing material is told "none"), and words the rest.
  const auto answerOrWorded = [](int code) {
    return mappedCall(
        failedFuture<int>(call(code)),
        [](const Failure& failure) -> std::optional<int> {
          if (failure.callFailure() == CallFailure::NotFound) return 0;
          throwCallFailure<WordedFailure>(failure, {.unavailable = FailureText::fixed(QStringLiteral("Sin red."))});
        },
        [](int v) { return v; });
  };
  EXPECT_EQ(test::await(answerOrWorded(5)), 0);
  const auto worded = test::failureOf(answerOrWorded(14));
  ASSERT_TRUE(worded);
  EXPECT_TRUE(worded->is<WordedFailure>());
  EXPECT_EQ(worded->message(), QStringLiteral("Sin red."));

  // A rethrow that returns keeps the call's own failure, with the common words.
  const auto kept = test::failureOf(mappedCall(failedFuture<int>(call(4)), &keepCallFailure, [](int v) { return v; }));
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->is<GrpcError>());
  EXPECT_EQ(kept->message(), GrpcError::timeoutMessage());

  // A call whose answer says nothing: only its success or its worded failure.
  EXPECT_FALSE(test::failureOf(mappedCall(readyFuture(1), rethrowAs<WordedFailure>())));
  const auto voidFailure = test::failureOf(mappedCall(failedFuture<int>(call(6)), rethrowAs<WordedFailure>()));
  ASSERT_TRUE(voidFailure);
  EXPECT_TRUE(voidFailure->is<WordedFailure>());
  EXPECT_EQ(voidFailure->message(), QStringLiteral("Conflicto al guardar."));
}
