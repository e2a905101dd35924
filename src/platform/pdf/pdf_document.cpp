#include "platform/pdf/pdf_document.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "text/text_encoding.h"

namespace lorvane::platform::pdf {

namespace {

constexpr double line_points = 12;  // 6 lines to the inch
// The edge of the paper many printers cannot reach: ink stays 0.4 inch inside it.
constexpr double margin = 28.8;
constexpr const char* font_family = "DejaVu Sans Mono";

// The locale's name for a category, as the C library would choose it.
std::string locale_name(const char* category) {
  for (const char* variable : {"LC_ALL", category, "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != 0) return value;
  }
  return {};
}

// Text for the document's own strings: UTF-8, bytes that are not taken as code page 437, and
// controls as U+FFFD. cairo writes it out escaped, so no name can break the PDF's syntax.
std::string document_text(std::string_view bytes) {
  std::string out;
  std::vector<std::uint8_t> rest(bytes.begin(), bytes.end());
  std::size_t at = 0;
  while (at < rest.size()) {
    const std::span<const std::uint8_t> left(rest.data() + at, rest.size() - at);
    const print::Decoded decoded = print::decode_char(left, print::TextEncoding::utf8);
    char32_t ch = decoded.ch;
    std::size_t length = decoded.length;
    if (length == 0 || ch == print::replacement_char) {
      ch = print::cp437_char(rest[at]);
      length = 1;
    }
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) ch = print::replacement_char;
    std::uint8_t encoded[4];
    out.append(reinterpret_cast<const char*>(encoded), print::encode_utf8(ch, encoded));
    at += length;
  }
  return out;
}

// Box drawing and block elements, which fill their cells.
bool is_box_drawing(char32_t ch) {
  return ch >= 0x2500 && ch <= 0x259F;
}

cairo_status_t write_piece(void* closure, const unsigned char* data, unsigned int length) {
  auto& writer = *static_cast<PdfDocument::Writer*>(closure);
  return writer({data, length}) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// One of the four faces of the font, with the glyph of each character looked up once.
struct Face {
  cairo_font_face_t* face = nullptr;
  std::unordered_map<char32_t, unsigned long> glyphs;
  // Scaled fonts by cell width and kind (box drawing or text); a job uses two or three pitches
  // at most.
  struct Scaled {
    double width;
    bool box;
    cairo_scaled_font_t* font;
  };
  std::vector<Scaled> scaled;
};

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define LORVANE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LORVANE_LEAK_CHECKED 1
#endif
#endif

#ifdef LORVANE_LEAK_CHECKED
// fontconfig keeps parts of the configuration it parses for the life of the process; a leak
// check at exit must not count them.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

PaperSize locale_paper() {
  const std::string name = locale_name("LC_PAPER");
  if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.")) {
    return paper_letter;
  }
  const locale_t locale = newlocale(LC_PAPER_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return paper_letter;
  // The C library hands these numbers (millimetres) over in place of a string.
  const auto width = static_cast<int>(reinterpret_cast<std::intptr_t>(
      nl_langinfo_l(static_cast<nl_item>(_NL_PAPER_WIDTH), locale)));
  const auto height = static_cast<int>(reinterpret_cast<std::intptr_t>(
      nl_langinfo_l(static_cast<nl_item>(_NL_PAPER_HEIGHT), locale)));
  freelocale(locale);
  if (width == 216 && height == 279) return paper_letter;
  if (width == 210 && height == 297) return paper_a4;
  if (width < 50 || height < 50 || width > 2000 || height > 2000) return paper_letter;
  return {width * 72 / 25.4, height * 72 / 25.4};
}

double block_scale(PaperSize paper, int lines, double width) {
  const double height = std::max(1, lines) * line_points;
  return std::min({1.0, (paper.width - 2 * margin) / std::max(1.0, width),
                   (paper.height - 2 * margin) / height});
}

struct PdfDocument::Impl {
  Writer writer;
  PaperSize paper;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::array<Face, 4> faces;  // regular, bold, italic, bold italic
  // The font's shape at size 1: a cell's advance, and the top and height of a vertical line
  // drawing character, which must fill the line so that box lines join.
  double advance = 0.6;
  double box_top = 0.9;
  double box_height = 1.2;
  bool page_open = false;
  int pages = 0;
  double baseline = 0;  // from a line's top, in block points
  std::string error;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<std::pair<std::string, std::uint64_t>> bookmarks;

  bool failed() const { return !error.empty() || cairo_status(cr) != CAIRO_STATUS_SUCCESS; }

  void load_faces() {
    FcInit();
    const std::array<std::pair<int, int>, 4> shapes = {{{FC_WEIGHT_REGULAR, FC_SLANT_ROMAN},
                                                        {FC_WEIGHT_BOLD, FC_SLANT_ROMAN},
                                                        {FC_WEIGHT_REGULAR, FC_SLANT_OBLIQUE},
                                                        {FC_WEIGHT_BOLD, FC_SLANT_OBLIQUE}}};
    for (std::size_t i = 0; i < faces.size(); ++i) {
      FcPattern* pattern = FcPatternCreate();
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font_family));
      FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
      FcPatternAddInteger(pattern, FC_WEIGHT, shapes[i].first);
      FcPatternAddInteger(pattern, FC_SLANT, shapes[i].second);
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      FcPattern* match = FcFontMatch(nullptr, pattern, &result);
      FcPatternDestroy(pattern);
      if (match == nullptr) {
        error = "no monospaced font found";
        return;
      }
      faces[i].face = cairo_ft_font_face_create_for_pattern(match);
      FcPatternDestroy(match);
    }
    measure();
  }

  void measure() {
    cairo_matrix_t unit;
    cairo_matrix_init_identity(&unit);
    cairo_matrix_t ctm;
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* font = cairo_scaled_font_create(faces[0].face, &unit, &ctm, options);
    cairo_font_options_destroy(options);
    cairo_text_extents_t extents;
    cairo_scaled_font_text_extents(font, "M", &extents);
    if (extents.x_advance > 0) advance = extents.x_advance;
    cairo_scaled_font_text_extents(font, "\xE2\x94\x82", &extents);  // a vertical line
    if (extents.height > 0) {
      box_top = -extents.y_bearing;
      box_height = extents.height;
    } else {
      cairo_font_extents_t font_extents;
      cairo_scaled_font_extents(font, &font_extents);
      box_top = font_extents.ascent;
      box_height = font_extents.ascent + font_extents.descent;
    }
    cairo_scaled_font_destroy(font);
    baseline = box_top / box_height * line_points;
  }

  // Box drawing is stretched to fill its cell and the line, so that lines join. Text keeps its
  // shape as far as the line allows (its height that of a pica glyph, at least the box's): text
  // tools then see one blank between words, not a column gap.
  cairo_scaled_font_t* scaled_font(Face& face, double cell_width, bool box) {
    for (const Face::Scaled& each : face.scaled) {
      if (each.width == cell_width && each.box == box) return each.font;
    }
    const double across = cell_width / advance;
    const double box_down = line_points / box_height;
    const double down = box ? box_down : std::clamp(across, box_down, 7.2 / advance);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, across, down);
    cairo_matrix_t ctm;
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face.face, &matrix, &ctm, options);
    cairo_font_options_destroy(options);
    face.scaled.push_back({cell_width, box, font});
    return font;
  }

  unsigned long glyph_of(Face& face, cairo_scaled_font_t* font, char32_t ch) {
    const auto found = face.glyphs.find(ch);
    if (found != face.glyphs.end()) return found->second;
    unsigned long index = 0;
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(font); ft != nullptr) {
      index = FT_Get_Char_Index(ft, ch);
      cairo_ft_scaled_font_unlock_face(font);
    }
    face.glyphs.emplace(ch, index);
    return index;
  }
};

PdfDocument::PdfDocument(PaperSize paper, Writer writer) : impl_(std::make_unique<Impl>()) {
  impl_->writer = std::move(writer);
  impl_->paper = paper;
  impl_->surface =
      cairo_pdf_surface_create_for_stream(write_piece, &impl_->writer, paper.width, paper.height);
  impl_->cr = cairo_create(impl_->surface);
  cairo_pdf_surface_set_metadata(impl_->surface, CAIRO_PDF_METADATA_CREATOR, "Lorvane");
  impl_->load_faces();
}

PdfDocument::~PdfDocument() {
  for (Face& face : impl_->faces) {
    for (const Face::Scaled& scaled : face.scaled) cairo_scaled_font_destroy(scaled.font);
    if (face.face != nullptr) cairo_font_face_destroy(face.face);
  }
  cairo_destroy(impl_->cr);
  cairo_surface_destroy(impl_->surface);
}

void PdfDocument::begin_page(int lines, double width) {
  Impl& d = *impl_;
  if (d.page_open) end_page();
  d.page_open = true;
  const double height = std::max(1, lines) * line_points;
  const double scale = block_scale(d.paper, lines, width);
  cairo_identity_matrix(d.cr);
  cairo_translate(d.cr, (d.paper.width - width * scale) / 2, (d.paper.height - height * scale) / 2);
  cairo_scale(d.cr, scale, scale);
  cairo_set_source_rgb(d.cr, 0, 0, 0);
}

void PdfDocument::draw_text(double x, int line, double cell_width, CellStyle style,
                            std::u32string_view text) {
  Impl& d = *impl_;
  if (!d.page_open || d.failed() || cell_width <= 0) return;
  Face& face = d.faces[(style.bold ? 1 : 0) + (style.italic ? 2 : 0)];
  if (face.face == nullptr) return;
  const double baseline = line * line_points + d.baseline;
  // Blanks are drawn too: text taken from the PDF then keeps its columns. Box drawing and text
  // go in runs of their own font.
  std::size_t from = 0;
  while (from < text.size()) {
    const bool box = is_box_drawing(text[from]);
    std::size_t to = from + 1;
    while (to < text.size() && is_box_drawing(text[to]) == box) ++to;
    cairo_scaled_font_t* font = d.scaled_font(face, cell_width, box);
    d.glyphs.clear();
    for (std::size_t i = from; i < to; ++i) {
      d.glyphs.push_back(
          {d.glyph_of(face, font, text[i]), x + cell_width * static_cast<double>(i), baseline});
    }
    cairo_set_scaled_font(d.cr, font);
    cairo_show_glyphs(d.cr, d.glyphs.data(), static_cast<int>(d.glyphs.size()));
    from = to;
  }
  if (style.underline) {
    cairo_rectangle(d.cr, x, baseline + 1.5, cell_width * static_cast<double>(text.size()), 0.6);
    cairo_fill(d.cr);
  }
}

void PdfDocument::end_page() {
  Impl& d = *impl_;
  if (!d.page_open) return;
  cairo_show_page(d.cr);
  d.page_open = false;
  ++d.pages;
}

void PdfDocument::set_title(std::string_view title) {
  cairo_pdf_surface_set_metadata(impl_->surface, CAIRO_PDF_METADATA_TITLE,
                                 document_text(title).c_str());
}

void PdfDocument::add_bookmark(std::string_view name, std::uint64_t page) {
  impl_->bookmarks.emplace_back(document_text(name), std::max<std::uint64_t>(1, page));
}

bool PdfDocument::finish() {
  Impl& d = *impl_;
  if (d.page_open) end_page();
  if (d.pages == 0) {
    begin_page(66);
    end_page();
  }
  for (const auto& [name, page] : d.bookmarks) {
    const std::string link = "page=" + std::to_string(std::min<std::uint64_t>(
                                           page, static_cast<std::uint64_t>(d.pages)));
    cairo_pdf_surface_add_outline(d.surface, CAIRO_PDF_OUTLINE_ROOT, name.c_str(), link.c_str(),
                                  static_cast<cairo_pdf_outline_flags_t>(0));
  }
  cairo_surface_finish(d.surface);
  if (d.error.empty() && cairo_surface_status(d.surface) != CAIRO_STATUS_SUCCESS) {
    d.error = cairo_status_to_string(cairo_surface_status(d.surface));
  }
  return d.error.empty();
}

bool PdfDocument::failed() const {
  return impl_->failed() || cairo_surface_status(impl_->surface) != CAIRO_STATUS_SUCCESS;
}

const std::string& PdfDocument::error() const {
  return impl_->error;
}

}  // namespace lorvane::platform::pdf
