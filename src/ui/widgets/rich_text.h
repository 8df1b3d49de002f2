// RichText: one paragraph made of inline segments, each drawn in its own theme colour,
// wrapped at word boundaries (a word wider than the line is broken) and never scrolled.
//
// Segments are plain text: nothing in them is read as markup, so file names and what the
// user typed are shown exactly as they are. Colours are theme colour *names*, resolved at
// paint time against the theme of the widget's subtree, so the text follows the variant.
// Like the toolkit's rich text, the paragraph sits `innerPadding` inside the widget on every
// side; the widget's height follows its width.
//
// setSegments does nothing when the segments are unchanged.
//
// Thread-safety: UI thread only (the setter asserts it; see ui_thread.h).
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

class QTextLayout;

namespace pixhaul::ui {

struct RichSegment {
    QString text;
    QString color;  // theme colour name
    friend bool operator==(const RichSegment&, const RichSegment&) = default;
};

class RichText : public QWidget {
    Q_OBJECT
  public:
    explicit RichText(QWidget* parent = nullptr);

    void setSegments(std::vector<RichSegment> segments);
    const std::vector<RichSegment>& segments() const { return segments_; }
    // The segments' texts joined, as the user reads them.
    QString plainText() const;
    // Lines the paragraph takes at the widget's current width.
    int lineCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void refresh();
    float padding() const { return padding_; }
    // Lays the text out for `width` and returns its height (without padding).
    float layoutLines(QTextLayout& layout, float width) const;

    std::vector<RichSegment> segments_;
    // The theme's answers, read again when the theme or the parent changes: a look-up walks
    // up every parent, and layouts ask for them many times per pass.
    QFont font_;
    float padding_ = 0;
    float lineSpacing_ = 0;
    // The last width asked for and its height: layouts ask many times per pass, and the
    // answer changes only with the text, the font or the theme (which clear it).
    mutable int cachedWidth_ = -1;
    mutable int cachedHeight_ = 0;
};

}  // namespace pixhaul::ui
