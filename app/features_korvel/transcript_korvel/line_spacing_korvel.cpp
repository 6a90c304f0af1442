/*
 * Puts one fixed line height on every block of a QML text edit's document. The height is worked
 * out again when the document, factor, pixel size or style line height changes, and when the
 * document's contents change. Each setter ignores an unchanged value, emits its signal, then calls
 * apply.
 */
#include "app/features_korvel/transcript_korvel/line_spacing_korvel.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace tovra::app {

void LineSpacingKorvel::setDocument(QQuickTextDocument* document) {
  if (document == document_) return;
  // Drops the contents hook of the previous document before following the new one, so edits in the
  // old document no longer trigger apply.
  disconnect(contentConnection_);
  document_ = document;
  if (document_ && document_->textDocument()) {
    // A new text replaces the blocks and their formats.
    contentConnection_ =
        connect(document_->textDocument(), &QTextDocument::contentsChanged, this, &LineSpacingKorvel::apply);
  }
  emit documentChanged();
  apply();
}

void LineSpacingKorvel::setFactor(double factor) {
  if (qFuzzyCompare(factor, factor_)) return;
  factor_ = factor;
  emit factorChanged();
  apply();
}

void LineSpacingKorvel::setPixelSize(double pixelSize) {
  if (qFuzzyCompare(pixelSize, pixelSize_)) return;
  pixelSize_ = pixelSize;
  emit pixelSizeChanged();
  apply();
}

void LineSpacingKorvel::setStyleLineHeight(double styleLineHeight) {
  if (qFuzzyCompare(styleLineHeight, styleLineHeight_)) return;
  styleLineHeight_ = styleLineHeight;
  emit styleLineHeightChanged();
  apply();
}

void LineSpacingKorvel::apply() {
  const double lineHeight = lineHeightFor(factor_, pixelSize_, styleLineHeight_);
  // Merging a block format changes the document's contents, which fires contentsChanged and calls
  // apply again; applying_ stops that loop. A height of 0 or less returns before the document is
  // touched.
  if (applying_ || !document_ || !document_->textDocument() || lineHeight <= 0) return;
  applying_ = true;
  QTextCursor cursor(document_->textDocument());
  cursor.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
  cursor.mergeBlockFormat(format);
  applying_ = false;
}

}  // namespace tovra::app
