// The payment rules of checkout: tolerance, change, partial payments, references, the
// exact-cash kind and the key order of the kinds.
#include "checkout_fixture.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

using test::kind;

// One payment attempt against a total, all amounts in cents. An empty refusal means the payment
// must be accepted; for a refused one, applied and change are not looked at.
struct AddLineCase {
  const char* name;
  PaymentKindEntity kind;
  int64_t total;
  QList<CommittedPayment> before;  // already committed
  int64_t amount;
  std::optional<QString> refusal;
  int64_t applied;  // of the new payment, when accepted
  int64_t change;
};

class AddLineTable : public ::testing::TestWithParam<AddLineCase> {};

TEST_P(AddLineTable, AcceptsOrRefusesAsTheRulesSay) {
  const AddLineCase& c = GetParam();
  CheckoutNotifier notifier;
  // Earlier payments are put in through the notifier itself, with a kind that takes them.
  for (const auto& p : c.before) {
    // This kind neither gives change nor needs a reference, so only the amount matters. An earlier
    // payment should fall at least 100 short of what is left, or it would be taken as covering the
    // rest: 3000 of 5000 stays 3000.
    notifier.selectKind(kind(p.kindCode, false, true));
    ASSERT_EQ(notifier.addLine(p.appliedCents, c.total), std::nullopt);
  }
  notifier.selectKind(c.kind);
  // Taken after the kind is selected, so the comparison below also proves that a refusal keeps the
  // selection.
  const CheckoutState before = notifier.state();

  const auto refusal = notifier.addLine(c.amount, c.total);

  EXPECT_EQ(refusal, c.refusal);
  if (c.refusal) {
    EXPECT_EQ(notifier.state(), before) << "a refusal leaves the state as it was";
    return;
  }
  ASSERT_EQ(notifier.state().committed.size(), c.before.size() + 1);
  const CommittedPayment& added = notifier.state().committed.last();
  EXPECT_EQ(added.kindCode, c.kind.code);
  EXPECT_EQ(added.kindLabel, c.kind.label);
  EXPECT_EQ(added.appliedCents, c.applied);
  EXPECT_EQ(added.changeCents, c.change);
  EXPECT_EQ(added.reference, std::nullopt);
  EXPECT_FALSE(notifier.state().selectedKind) << "an accepted payment clears the selected kind";
}

// Through kind(), requiring change also makes this one a cash equivalent, which the exact-cash
// tests further down rely on.
const PaymentKindEntity kCash = kind("cash", true, true);
const PaymentKindEntity kDebit = kind("card_debit", false, true);
const PaymentKindEntity kWhole = kind("voucher", false, false);  // no partial payment
const QString kTooMuch = QStringLiteral("El monto no puede superar el restante.");
// Begins with the kind's label, which kind() sets to the code.
const QString kNotSplit = QStringLiteral("voucher no admite pago dividido: debe cubrir el total.");

// The cases sit on both sides of a 100 cent threshold. Against 1050, paying 951 is 99 short and
// settles all 1050, while 950 is 100 short and stays a partial 950. Over the total, cash of 1099
// on 1000 gives no change and 1100 gives 100; a kind without change takes 1099 but refuses 1100.
// With 3000 of 5000 already paid, 2100 is 100 over the remaining 2000. The whole-only kind gets
// the same tolerance, yet is refused after another payment even when 4000 would cover the rest.
INSTANTIATE_TEST_SUITE_P(
    Rules, AddLineTable,
    ::testing::Values(
        AddLineCase{"ZeroIsRefused", kCash, 1000, {}, 0, QStringLiteral("Ingresa un monto mayor a cero."), 0, 0},
        AddLineCase{"NinetyNineShortCovers", kDebit, 1050, {}, 951, {}, 1050, 0},
        AddLineCase{"PesosOfATotalWithCentsCover", kDebit, 1050, {}, 1000, {}, 1050, 0},
        AddLineCase{"HundredShortIsPartial", kDebit, 1050, {}, 950, {}, 950, 0},
        AddLineCase{"ChangeOf99IsNotHandedBack", kCash, 1000, {}, 1099, {}, 1000, 0},
        AddLineCase{"ChangeOf100IsHandedBack", kCash, 1000, {}, 1100, {}, 1000, 100},
        AddLineCase{"LargeCashGivesItsChange", kCash, 1234550, {}, 2000000, {}, 1234550, 765450},
        AddLineCase{"NoChangeKindTakes99Over", kDebit, 1000, {}, 1099, {}, 1000, 0},
        AddLineCase{"NoChangeKindRefuses100Over", kDebit, 1000, {}, 1100, kTooMuch, 0, 0},
        AddLineCase{"RemainingCountsEarlierPayments", kDebit, 5000, {{"transfer", "transfer", 3000, 0, {}}}, 2100,
                    kTooMuch, 0, 0},
        AddLineCase{"RemainingAfterEarlierPaymentCovers", kCash, 5000, {{"transfer", "transfer", 3000, 0, {}}}, 2000,
                    {}, 2000, 0},
        AddLineCase{"WholeOnlyKindCoveringAloneIsTaken", kWhole, 1000, {}, 901, {}, 1000, 0},
        AddLineCase{"WholeOnlyKindFallingShortIsRefused", kWhole, 1000, {}, 900, kNotSplit, 0, 0},
        AddLineCase{"WholeOnlyKindAfterAnotherPaymentIsRefused", kWhole, 5000,
                    {{"transfer", "transfer", 1000, 0, {}}}, 4000, kNotSplit, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A valid amount is not enough: with no kind selected the notifier stays in its initial state.
TEST(CheckoutNotifier, AddLineWithoutAKindIsRefused) {
  CheckoutNotifier notifier;
  EXPECT_EQ(notifier.addLine(1000, 1000), QStringLiteral("Selecciona un medio de pago."));
  EXPECT_EQ(notifier.state(), CheckoutNotifier::build());
}

TEST(CheckoutNotifier, ReferencesAreTrimmedAndRequiredOnlyWhereTheKindAsks) {
  const PaymentKindEntity transfer = kind("transfer", false, true, /*reference*/ true);
  CheckoutNotifier notifier;
  notifier.selectKind(transfer);
  // Three spaces trim to nothing, so this counts as a missing reference. The kind stays selected,
  // which lets the next call succeed without selecting it again.
  EXPECT_EQ(notifier.addLineWithReference(1000, QStringLiteral("   "), 1000),
            QStringLiteral("Ingresa la referencia para transfer."));
  EXPECT_TRUE(notifier.state().committed.isEmpty());
  EXPECT_EQ(notifier.state().selectedKind, transfer);

  EXPECT_EQ(notifier.addLineWithReference(400, QStringLiteral("  op-77 "), 1000), std::nullopt);
  ASSERT_EQ(notifier.state().committed.size(), 1);
  EXPECT_EQ(notifier.state().committed[0].reference, QStringLiteral("op-77"));

  // A kind without the requirement takes a blank reference as none, and keeps a typed one.
  notifier.selectKind(kDebit);
  EXPECT_EQ(notifier.addLineWithReference(300, QStringLiteral("  "), 1000), std::nullopt);
  EXPECT_EQ(notifier.state().committed[1].reference, std::nullopt);
  // Each accepted payment clears the selection, so a kind is chosen anew before each one. The
  // three add up as 400 + 300 + 300 = 1000, which completes the sale.
  notifier.selectKind(kCash);
  EXPECT_EQ(notifier.addLineWithReference(300, QStringLiteral("caja 2"), 1000), std::nullopt);
  EXPECT_EQ(notifier.state().committed[2].reference, QStringLiteral("caja 2"));
  EXPECT_TRUE(notifier.state().isComplete(1000));

  // A refusal of the payment itself is passed on and stores nothing.
  notifier.reset();
  // The reset empties the completed sale, leaving the full 1000 to pay; 5000 is then far over it
  // for a kind that gives no change.
  notifier.selectKind(kDebit);
  EXPECT_EQ(notifier.addLineWithReference(5000, QStringLiteral("x"), 1000), kTooMuch);
  EXPECT_TRUE(notifier.state().committed.isEmpty());

  // The payments handed on carry the applied amount and the change apart: 2000 received for 1500
  // becomes 1500 applied and 500 change.
  const QList<PaymentEntity> payments = [] {
    CheckoutNotifier n;
    n.selectKind(kCash);
    n.addLineWithReference(2000, QStringLiteral("r1"), 1500);
    return n.state().payments();
  }();
  EXPECT_EQ(payments, (QList<PaymentEntity>{{QStringLiteral("cash"), 1500, 500, QStringLiteral("r1")}}));
}

TEST(CheckoutNotifier, CommitExactPaysTheRestOrRestoresTheSelection) {
  CheckoutNotifier notifier;
  notifier.selectKind(kDebit);
  // Leaves 4000 of the 5000 open, which is what the accepted exact payment further down must
  // apply.
  ASSERT_EQ(notifier.addLine(1000, 5000), std::nullopt);

  // Refused: the whole-only kind cannot follow another payment; the selection is back.
  notifier.selectKind(kDebit);
  const CheckoutState before = notifier.state();
  // The kind passed in differs from the selected one, so the equal state afterwards shows that the
  // attempt left no trace of it.
  EXPECT_EQ(notifier.commitExact(kWhole, 5000), kNotSplit);
  EXPECT_EQ(notifier.state(), before);
  EXPECT_EQ(notifier.state().selectedKind, kDebit);

  // Refused with nothing selected: still nothing selected.
  notifier.clearKind();
  EXPECT_EQ(notifier.commitExact(kWhole, 5000), kNotSplit);
  EXPECT_FALSE(notifier.state().selectedKind);

  // Accepted: the rest with one kind, selection cleared.
  notifier.selectKind(kDebit);
  // Debit is both selected and first in the list, yet the payment goes to cash: the kind is picked
  // from the list by the exact-cash rule, not by position or selection.
  EXPECT_EQ(notifier.commitExactCash({kDebit, kCash}, 5000), std::nullopt);
  ASSERT_EQ(notifier.state().committed.size(), 2);
  EXPECT_EQ(notifier.state().committed[1].kindCode, QStringLiteral("cash"));
  EXPECT_EQ(notifier.state().committed[1].appliedCents, 4000);
  EXPECT_FALSE(notifier.state().selectedKind);

  // A complete sale: nothing happens, not even a refusal for a missing cash kind.
  const CheckoutState complete = notifier.state();
  EXPECT_EQ(notifier.commitExact(kDebit, 5000), std::nullopt);
  // An empty list would be refused while money is still owed, as the last check shows with a list
  // lacking cash. Here nothing is owed, and that is decided first.
  EXPECT_EQ(notifier.commitExactCash({}, 5000), std::nullopt);
  EXPECT_EQ(notifier.state(), complete);

  CheckoutNotifier empty;
  EXPECT_EQ(empty.commitExactCash({kDebit}, 5000), QStringLiteral("No hay un medio de pago en efectivo configurado."));
}

TEST(CheckoutNotifier, CartChangesDropPaymentsOnlyBelowWhatTheyCover) {
  CheckoutNotifier notifier;
  notifier.selectKind(kDebit);
  ASSERT_EQ(notifier.addLine(3000, 5000), std::nullopt);

  struct Case {
    int64_t newTotal;
    bool dropped;
  };
  // 3000 is already paid. A total equal to it keeps the payments and one cent less drops them, so
  // the 100 cent tolerance plays no part here. The dropping case must come last, since the others
  // need the payment still there.
  for (const Case c : {Case{8000, false}, Case{3000, false}, Case{2999, true}}) {
    // Selected again in each round, because the previous call cleared it and the check below would
    // otherwise prove nothing.
    notifier.selectKind(kCash);
    EXPECT_EQ(notifier.onCartChanged(c.newTotal), c.dropped) << c.newTotal;
    EXPECT_FALSE(notifier.state().selectedKind) << "every call clears the kind";
    EXPECT_EQ(notifier.state().committed.isEmpty(), c.dropped) << c.newTotal;
  }
}

TEST(CheckoutNotifier, CancelKeepsTheDocumentAndCustomerButResetDoesNot) {
  CheckoutNotifier notifier;
  notifier.setDocType(SaleDocType::factura);
  notifier.setTipoFactura(FacturaTipo::exenta);
  notifier.setCustomer(test::customer("c1"));
  notifier.setObtainingFolios(true);
  notifier.selectKind(kCash);
  ASSERT_EQ(notifier.addLine(500, 1000), std::nullopt);
  // Adding the payment cleared the selection, so another kind is selected to see whether removal
  // leaves it alone.
  notifier.selectKind(kDebit);

  notifier.removeCommitted(0);
  EXPECT_TRUE(notifier.state().committed.isEmpty());
  EXPECT_EQ(notifier.state().selectedKind, kDebit) << "removing a payment keeps the selection";
  notifier.removeCommitted(5);  // out of range: nothing

  notifier.cancelPayments();
  EXPECT_FALSE(notifier.state().selectedKind);
  EXPECT_EQ(notifier.state().docType, SaleDocType::factura);
  EXPECT_EQ(notifier.state().tipoFactura, FacturaTipo::exenta);
  EXPECT_EQ(notifier.state().customer, test::customer("c1"));
  EXPECT_TRUE(notifier.state().obtainingFolios);
  // The code comes from the document type and the factura type together: factura with exenta gives
  // 34, and both have outlived the cancel.
  EXPECT_EQ(notifier.state().dteCode(), 34);

  notifier.setCustomer(std::nullopt);
  EXPECT_FALSE(notifier.state().customer);
  notifier.reset();
  EXPECT_EQ(notifier.state(), CheckoutNotifier::build());
  EXPECT_EQ(notifier.state().dteCode(), 39);
  notifier.setDocType(SaleDocType::boletaManual);
  EXPECT_EQ(notifier.state().dteCode(), std::nullopt);
  notifier.setDocType(SaleDocType::factura);
  // The same document type gave 34 before the reset. Getting 33 now shows that the factura type
  // went back to its default too.
  EXPECT_EQ(notifier.state().dteCode(), 33);
}

TEST(CheckoutKinds, ExactCashKindPrefersChangeThenCashEquivalent) {
  PaymentKindEntity equivalent = kind("wallet", false, true);
  // Set by hand, since kind() would tie it to requiresChange and this kind must be a cash
  // equivalent that gives no change.
  equivalent.isCashEquivalent = true;
  PaymentKindEntity cheque = kind("check", true, true);
  // The cheque wins because it is the first kind that requires change. The code "cash" has no
  // privilege, and the cash equivalent loses although it stands earlier in the list.
  EXPECT_EQ(exactCashKind({kDebit, equivalent, cheque, kCash}), cheque);
  EXPECT_EQ(exactCashKind({kDebit, equivalent}), equivalent);
  EXPECT_EQ(exactCashKind({kDebit, kWhole}), std::nullopt);
  EXPECT_EQ(exactCashKind({}), std::nullopt);
}

TEST(CheckoutKinds, KeyOrderPutsTheKeyedKindsFirstAndKeepsTheRestStable) {
  const QList<PaymentKindEntity> kinds{kind("transfer", false, true), kCash, kind("voucher", false, true),
                                       kind("card_credit", false, true), kDebit, kind("check", false, true)};
  QStringList codes;
  for (const auto& k : kindsInKeyOrder(kinds)) codes << k.code;
  // Transfer was first in the input and ends up behind cash and both cards, while voucher still
  // precedes check as it did before.
  EXPECT_EQ(codes, (QStringList{"cash", "card_debit", "card_credit", "transfer", "voucher", "check"}));

  // A keyed code that is also the exact-cash kind ranks as the exact-cash kind.
  PaymentKindEntity cashTransfer = kind("transfer", true, true);
  // The loop appends, so the codes of the first list have to go.
  codes.clear();
  for (const auto& k : kindsInKeyOrder({kDebit, kind("zeta", false, true), cashTransfer, kind("alfa", false, true)}))
    codes << k.code;
  // Requiring change makes transfer the exact-cash kind here, so it moves ahead of card_debit,
  // which it followed above. Zeta stays before alfa: kinds without a key keep their input order
  // and are not sorted by code.
  EXPECT_EQ(codes, (QStringList{"transfer", "card_debit", "zeta", "alfa"}));
}

}  // namespace
}  // namespace morvia
