#include "core/grpc/server_answers.h"

namespace morvia {

const std::shared_ptr<ServerAnswers>& processServerAnswers() {
  // Never destroyed: calls may still report while the process ends.
  static const auto* const answers = new std::shared_ptr<ServerAnswers>(std::make_shared<ServerAnswers>());
  return *answers;
}

const Provider<ServerAnswers> serverAnswersProvider{[](Scope&) { return processServerAnswers(); },
                                                     "serverAnswersProvider"};

}  // namespace morvia
