// The check of a stored unit's block structure: whole units pass, and each
// fault is reported once, at the line and character where a parser meets it.

#include "engine/plsql/UnitSyntax.h"

#include <gtest/gtest.h>

using namespace veld::engine;

namespace
{

struct Case {
    const char *name;
    const char *type;
    const char *text;
    int line = 0; // 0: no error
    int position = 0;
    const char *message = "";
};

const Case kCases[] = {
    {"WholeProcedure", "PROCEDURE",
     "PROCEDURE p (a IN NUMBER DEFAULT 1) IS\n  v VARCHAR2(10) := 'it''s';\nBEGIN\n  IF a = 1 THEN\n    NULL;\n"
     "  ELSIF a = 2 THEN\n    FOR i IN 1 .. 3 LOOP NULL; END LOOP;\n  END IF;\n"
     "  CASE a WHEN 1 THEN NULL; ELSE NULL; END CASE;\n  v := CASE WHEN a = 1 THEN q'[END;]' END; -- END\n"
     "  /* END IF; */\n  BEGIN NULL; EXCEPTION WHEN OTHERS THEN NULL; END;\nEND p;"},
    {"PackageSpecification", "PACKAGE",
     "PACKAGE k AS\n  PROCEDURE a (x NUMBER);\n  FUNCTION f RETURN NUMBER;\n  c CONSTANT NUMBER := 1;\nEND k;"},
    {"PackageBodyWithInitialisation", "PACKAGE BODY",
     "PACKAGE BODY k IS\n  PROCEDURE a (x NUMBER) IS BEGIN NULL; END a;\n"
     "  FUNCTION f RETURN NUMBER IS\n  BEGIN\n    RETURN 1;\n  END;\nBEGIN\n  NULL;\nEND k;"},
    {"Trigger", "TRIGGER",
     "TRIGGER t BEFORE INSERT ON x REFERENCING NEW AS n FOR EACH ROW\nDECLARE\n  v NUMBER;\nBEGIN\n"
     "  :n.a := 1;\nEND;"},
    {"ObjectTypeSpecification", "TYPE", "TYPE t AS OBJECT (a NUMBER, MEMBER FUNCTION f RETURN NUMBER)"},
    {"CallSpecification", "FUNCTION", "FUNCTION f RETURN NUMBER AS LANGUAGE JAVA NAME 'X.f() return int';"},
    {"PlainEndWhereEndIfBelongs", "PROCEDURE", "PROCEDURE p IS\nBEGIN\n  IF 1 = 1 THEN\n    NULL;\n  END;\nEND;", 5, 6,
     "PLS-00103: Encountered the symbol \";\" when expecting one of the following: if"},
    {"EndLoopClosingAnIf", "PROCEDURE", "PROCEDURE p IS BEGIN LOOP IF a THEN NULL; END LOOP; END;", 1, 47,
     "PLS-00103: Encountered the symbol \"LOOP\" when expecting one of the following: if"},
    {"MissingEnd", "PROCEDURE", "PROCEDURE p IS\nBEGIN\n  NULL;", 3, 8,
     "PLS-00103: Encountered the symbol \"end-of-file\" when expecting one of the following: end"},
    {"UnterminatedLiteral", "FUNCTION", "FUNCTION f RETURN VARCHAR2 IS\nBEGIN\n  RETURN 'abc;\nEND;", 4, 5,
     "PLS-00103: Encountered the symbol \"end-of-file\" when expecting one of the following: '"},
    {"DeclarationsWithoutBegin", "PROCEDURE", "PROCEDURE p IS\n  v NUMBER;\nEND;", 3, 1,
     "PLS-00103: Encountered the symbol \"END\" when expecting one of the following: begin"},
    {"TextAfterTheUnit", "PROCEDURE", "PROCEDURE p IS BEGIN NULL; END; x", 1, 33,
     "PLS-00103: Encountered the symbol \"X\" when expecting one of the following: end-of-file"},
    {"UnbalancedParenthesis", "PROCEDURE", "PROCEDURE p (a NUMBER IS BEGIN NULL; END;", 1, 42,
     "PLS-00103: Encountered the symbol \"end-of-file\" when expecting one of the following: )"},
};

class UnitSyntax : public ::testing::TestWithParam<Case>
{
};

INSTANTIATE_TEST_SUITE_P(Cases, UnitSyntax, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace

TEST_P(UnitSyntax, ReportsTheFirstFaultWhereAParserMeetsIt)
{
    const Case &c = GetParam();
    const std::vector<UnitError> errors = checkUnitSyntax(QString::fromLatin1(c.type), QString::fromUtf8(c.text));
    if (c.line == 0) {
        EXPECT_TRUE(errors.empty()) << errors.front().text.toStdString() << " at " << errors.front().line << "/"
                                    << errors.front().position;
        return;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, c.line);
    EXPECT_EQ(errors[0].position, c.position);
    EXPECT_EQ(errors[0].number, 103);
    EXPECT_EQ(errors[0].text.toStdString(), c.message);
}
