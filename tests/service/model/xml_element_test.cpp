/*
 * Checks that XmlElement copes with extreme nesting, both when parsing text and when destroying a
 * tree.
 */
#include "service/model/xml_element.h"

#include <gtest/gtest.h>

namespace {

// Gives depth elements on a single path. Each adds 7 bytes, so 200000 of them make 1.4 MB.
QByteArray nested(int depth)
{
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

} // namespace

TEST(XmlElementParse, NestingIsBoundedWithAClearError)
{
    struct Case
    {
        const char *name;
        int depth;
        bool accepted;
    };
    const Case cases[] = {
        {"at the bound", XmlElement::maximumDepth, true},
        {"one past it", XmlElement::maximumDepth + 1, false},
        {"a hostile answer of 1.4 MB", 200000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto root = XmlElement::parse(nested(c.depth), &error);
        EXPECT_EQ(root.has_value(), c.accepted);
        if (!c.accepted) {
            // The literal 256 also pins maximumDepth.
            EXPECT_EQ(error, QStringLiteral("The document nests deeper than 256 levels"));
        }
    }
}

TEST(XmlElementParse, ADeepTreeIsFreedWithoutRecursion)
{
    // Built by hand because parse refuses such depth.
    auto root = std::make_unique<XmlElement>();
    XmlElement *leaf = root.get();
    // Each list gets one child and is not appended to again, so leaf stays valid.
    for (int i = 0; i < 200000; ++i) {
        leaf->children.append(XmlElement{});
        leaf = &leaf->children.last();
    }
    leaf->text = QStringLiteral("end");
    root.reset(); // a recursive destructor ends the process here
    SUCCEED();
}
