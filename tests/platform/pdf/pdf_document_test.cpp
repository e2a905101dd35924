/*
 * Checks PdfDocument, which streams a PDF through a writer callback that returns false on failure,
 * along with block_scale and locale_paper. Pages are begun, drawn on and ended in turn. finish
 * reports whether the whole file was written, and error() holds the reason when it was not.
 */
#include "platform/pdf/pdf_document.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace lorvane::platform::pdf {
namespace {

TEST(PdfDocumentTest, AWriteThatFailsFailsTheDocument) {
  int pieces = 0;
  PdfDocument document(paper_a4, [&](std::span<const std::uint8_t>) {
    ++pieces;
    return false;
  });
  document.begin_page(66);
  document.draw_text(0, 0, 7.2, {}, U"text");
  document.end_page();
  EXPECT_FALSE(document.finish());
  EXPECT_FALSE(document.error().empty());
  EXPECT_GT(pieces, 0);
}

TEST(PdfDocumentTest, ADocumentWithoutSheetsStillHasOne) {
  std::string pdf;
  PdfDocument document(paper_letter, [&](std::span<const std::uint8_t> piece) {
    pdf.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return true;
  });
  ASSERT_TRUE(document.finish()) << document.error();
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  // Counts page objects: every "/Type /Page" match that is not the 12-character "/Type /Pages"
  // node.
  int pages = 0;
  for (auto at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1)) {
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  EXPECT_EQ(pages, 1);
}

// The block of 80 columns fits inside the margins: A4 is too narrow for it as it is.
TEST(PdfDocumentTest, TheBlockShrinksOnlyWhenItDoesNotFit) {
  // Letter leaves 612 - 57.6 = 554.4 points across, less than 576, so at 20 lines the scale is
  // 554.4 / 576. With a third argument of 504 the scale is 1. At 66 lines with that argument the
  // scale is 734.4 / 792, the page height less 57.6 over 792.
  EXPECT_DOUBLE_EQ(block_scale(paper_letter, 20, 7 * 72), 1);
  EXPECT_NEAR(block_scale(paper_letter, 20), (612 - 57.6) / 576, 1e-9);
  EXPECT_NEAR(block_scale(paper_a4, 20), (595.276 - 57.6) / 576, 1e-9);
  EXPECT_NEAR(block_scale(paper_letter, 66, 7 * 72), (792.0 - 57.6) / 792, 1e-9);
}

// Clears LC_ALL, LC_PAPER and LANG before each test and afterwards restores each saved value or
// unsets the variable, so the test neither sees nor leaks the caller's locale.
class LocaleVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
      const char* value = std::getenv(name);
      saved_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(LocaleVariables, PaperIsLetterWithoutALocaleThatSaysOtherwise) {
  const auto is_letter = [](PaperSize paper) {
    return paper.width == paper_letter.width && paper.height == paper_letter.height;
  };
  EXPECT_TRUE(is_letter(locale_paper()));
  setenv("LC_PAPER", "C", 1);
  EXPECT_TRUE(is_letter(locale_paper()));
  setenv("LC_PAPER", "xx_NOWHERE.UTF-8", 1);  // not installed
  EXPECT_TRUE(is_letter(locale_paper()));
  setenv("LC_ALL", "POSIX", 1);
  EXPECT_TRUE(is_letter(locale_paper()));
}

}  // namespace
}  // namespace lorvane::platform::pdf
