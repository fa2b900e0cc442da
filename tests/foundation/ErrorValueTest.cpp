/*
 * Exercises an error value that carries a failure flag, an integer code and a message. A default
 * value is a success; the constructors with a format, setError and the typed set turn the flag on,
 * while prependMsg adds context to a failure and leaves a success alone. Formatted text is limited
 * to 2047 characters per call. The typed variant keeps a second code of its own type next to the
 * base one.
 */
#include "foundation/ErrorValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(ErrorValue, DefaultIsSuccess) {
    ErrorValue e;
    EXPECT_FALSE(e.isError());
    EXPECT_EQ(e.getErrorCode(), 0);
    EXPECT_EQ(e.getMsg(), "");
}

TEST(ErrorValue, FormatAndCodeConstructors) {
    ErrorValue a("value %d of %s", 3, "x");
    EXPECT_TRUE(a.isError());
    EXPECT_EQ(a.getErrorCode(), 0);
    EXPECT_EQ(a.getMsg(), "value 3 of x");

    ErrorValue b(42, "code %s", "y");
    EXPECT_TRUE(b.isError());
    EXPECT_EQ(b.getErrorCode(), 42);
    EXPECT_EQ(b.getMsg(), "code y");

    // A null format still makes a failure, with an empty message.
    ErrorValue c(static_cast<const char*>(nullptr));
    EXPECT_TRUE(c.isError());
    EXPECT_EQ(c.getMsg(), "");
}

TEST(ErrorValue, ErrorClassMessages) {
    struct Case {
        int cls;
        const char* expected;
    };
    const Case cases[] = {
        {ErrorValue::NoErr, "Failed: <NoErr>  bad T"},
        {ErrorValue::SysErr, "Failed: <SysErr>  bad T"},
        {ErrorValue::DataErr, "Failed: <DataErr>  bad T"},
        {ErrorValue::MathErr, "Failed: <MathErr>  bad T"},
        {ErrorValue::ParamErr, "Failed: <ParamErr>  bad T"},
        {ErrorValue::StateErr, "Failed: <StateErr>  bad T"},
        {ErrorValue::InternErr, "Failed: <InternErr>  bad T"},
        {ErrorValue::ApplicErr, "Error: bad T"},
        {ErrorValue::UserErr, "Failed: error(8) bad T"},
        {9, "Failed: error(9) bad T"},
        {-1, "Failed: <UnknErr>  bad T"},
        {-100, "Failed: <UnknErr>  bad T"},
        // Every int is a class value, far beyond the named ones as well.
        {INT32_MAX, "Failed: error(2147483647) bad T"},
        {INT32_MIN, "Failed: <UnknErr>  bad T"},
    };
    for (const Case& c : cases) {
        // The class becomes the code and also picks the lead text: 0 to 6 give the name in
        // brackets, 7 gives Error:, 8 and above give the number, and negative values give UnknErr.
        ErrorValue e(static_cast<ErrorValue::ErrorClass>(c.cls), "bad %c", 'T');
        EXPECT_TRUE(e.isError()) << c.cls;
        EXPECT_EQ(e.getErrorCode(), c.cls);
        EXPECT_EQ(e.getMsg(), c.expected);
    }
}

TEST(ErrorValue, ErrorClassNames) {
    const char* names[] = {"NoErr",    "SysErr",    "DataErr",   "MathErr", "ParamErr",
                           "StateErr", "InternErr", "ApplicErr", "UserErr"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_STREQ(ErrorValue::errorClassName(i), names[i]);
    }
    // Names are clamped at the top: 1000 gives UserErr here, whereas the message for class 9 shows
    // its number.
    EXPECT_STREQ(ErrorValue::errorClassName(1000), "UserErr");
    EXPECT_STREQ(ErrorValue::errorClassName(-1), "UnknErr");
}

TEST(ErrorValue, PrependChains) {
    struct Case {
        bool failure;
        const char* oldMsg;
        const char* newText;
        const char* expected;
    };
    const Case cases[] = {
        {true, "M", "N", "N\n  - M"},
        {true, "", "N", "N"},
        {true, "M", "", "M"},
        {false, "", "N", ""},
    };
    for (const Case& c : cases) {
        ErrorValue e;
        if (c.failure) {
            e = ErrorValue("%s", c.oldMsg);
        }
        // prependMsg changes the object itself and also hands back the result, so both must read
        // the same. The separator appears only when the old and the new text are both non-empty.
        ErrorValue copy = e.prependMsg("%s", c.newText);
        EXPECT_EQ(e.getMsg(), c.expected);
        EXPECT_EQ(copy.getMsg(), c.expected);
        EXPECT_EQ(e.isError(), c.failure);
    }

    ErrorValue chain(ErrorValue::DataErr, "cause");
    chain.prependMsg("layer %d", 1);
    // The newest text goes in front, so the outermost layer is read first. The code given here
    // replaces DataErr's 2; a prepend without a code keeps the old one.
    chain.prependMsg(17, "layer %d", 2);
    EXPECT_EQ(chain.getMsg(), "layer 2\n  - layer 1\n  - Failed: <DataErr>  cause");
    EXPECT_EQ(chain.getErrorCode(), 17);

    ErrorValue success;
    // On a success neither the text nor the code 5 is taken over.
    success.prependMsg(5, "ignored");
    EXPECT_EQ(success.getErrorCode(), 0);
    EXPECT_FALSE(success.isError());
}

TEST(ErrorValue, SetErrorReplacesMessageAndCode) {
    ErrorValue e(7, "old");
    // Without a code argument the old 7 is not kept but goes back to 0.
    ErrorValue copy = e.setError("new %d", 1);
    EXPECT_TRUE(e.isError());
    EXPECT_EQ(e.getErrorCode(), 0);
    EXPECT_EQ(e.getMsg(), "new 1");
    EXPECT_EQ(copy.getMsg(), "new 1");

    ErrorValue f;
    f.setError(12, "%s", "with code");
    EXPECT_TRUE(f.isError());
    EXPECT_EQ(f.getErrorCode(), 12);
    EXPECT_EQ(f.getMsg(), "with code");
}

TEST(ErrorValue, MessagesAreCutAt2047Characters) {
    const std::string exact(2047, 'a');
    const std::string longer(5000, 'b');
    EXPECT_EQ(ErrorValue("%s", exact.c_str()).getMsg(), exact);
    EXPECT_EQ(ErrorValue("%s", longer.c_str()).getMsg().size(), 2047u);
    EXPECT_EQ(ErrorValue(3, "%s", longer.c_str()).getMsg(), std::string(2047, 'b'));

    ErrorValue e;
    e.setError("%s", longer.c_str());
    EXPECT_EQ(e.getMsg().size(), 2047u);

    // The class message is cut as a whole as well.
    ErrorValue cls(ErrorValue::DataErr, "%s", longer.c_str());
    EXPECT_EQ(cls.getMsg().size(), 2047u);
    // The lead text takes 19 of the 2047 characters, so 2028 b follow; the 20th character is the
    // first of them.
    EXPECT_EQ(cls.getMsg().substr(0, 20), "Failed: <DataErr>  b");

    // The new text of a prepend is cut, the old message is kept whole.
    ErrorValue p("%s", "old");
    p.prependMsg("%s", longer.c_str());
    // Here 2047 + 5 + 3 = 2055 characters: the limit holds for each formatted text, not for the
    // whole chain.
    EXPECT_EQ(p.getMsg(), std::string(2047, 'b') + "\n  - old");
}

TEST(ErrorValue, FailedFormattingGivesEmptyText) {
    // In the "C" locale a non-ASCII wide character cannot be converted.
    ErrorValue e("x %ls", L"\u00e9");
    EXPECT_TRUE(e.isError());
    EXPECT_EQ(e.getMsg(), "");
}

TEST(ErrorValue, CopyAndAssign) {
    ErrorValue a(9, "text");
    ErrorValue b(a);
    ErrorValue c;
    c = a;
    for (const ErrorValue* v : {&b, &c}) {
        EXPECT_TRUE(v->isError());
        EXPECT_EQ(v->getErrorCode(), 9);
        EXPECT_EQ(v->getMsg(), "text");
    }
}

TEST(ErrorValue, ThrownAndCaughtByReference) {
    try {
        // Code 4 is the value of ParamErr; the 4 in the message is the format argument and has
        // nothing to do with it.
        throw ErrorValue(ErrorValue::ParamErr, "p=%d", 4);
    } catch (ErrorValue& e) {
        e.prependMsg("outer");
        EXPECT_EQ(e.getMsg(), "outer\n  - Failed: <ParamErr>  p=4");
        EXPECT_EQ(e.getErrorCode(), 4);
    }
}

enum class Reply : int { Handled = 0, Unknown = 1, Invalid = 2 };

TEST(ErrorValueTyped, SetKeepsBaseCodeAndAlwaysSetsFlag) {
    ErrorValueTyped<Reply> r;
    EXPECT_FALSE(r.isError());
    EXPECT_EQ(r.getTypedCode(), Reply::Handled);

    // Handled is 0, yet set turns the flag on: the flag, not the code's value, tells whether there
    // is an error.
    ErrorValueTyped<Reply> fresh = r.set(Reply::Handled);
    EXPECT_TRUE(r.isError());
    EXPECT_EQ(r.getMsg(), "");
    EXPECT_EQ(fresh.getTypedCode(), Reply::Handled);

    r.set(Reply::Invalid, "wrong type for %s", "setGamma");
    EXPECT_EQ(r.getTypedCode(), Reply::Invalid);
    EXPECT_EQ(r.getMsg(), "wrong type for setGamma");
    // The typed code 2 is stored apart, so the base code stays 0.
    EXPECT_EQ(r.getErrorCode(), 0);

    ErrorValueTyped<Reply> copy(r);
    EXPECT_EQ(copy.getTypedCode(), Reply::Invalid);
    EXPECT_EQ(copy.getMsg(), "wrong type for setGamma");
    EXPECT_TRUE(copy.isError());

    ErrorValueTyped<Reply> assigned;
    assigned = r;
    EXPECT_EQ(assigned.getTypedCode(), Reply::Invalid);
}

}  // namespace
