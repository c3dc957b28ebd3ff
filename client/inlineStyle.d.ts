// The renderer writes a number into an inline style as it is, without "px": the browser then
// drops `{ gap: 14 }` and keeps the stylesheet's value. A length in an inline style is therefore
// written with its unit ("14px"); a bare zero needs none. Numbers stay allowed where CSS reads
// them without a unit (opacity, flex, font weight, line height, tab size, stroke width…).
// A member can only be narrowed here by name, so inlineStyle.test.tsx derives the length
// properties from the style type's names and fails when one of them is missing below.
import 'preact';

type Length = string | 0 | null | undefined;

declare module 'preact' {
  interface CSSProperties {
    // Boxes
    blockSize?: Length;
    containIntrinsicBlockSize?: Length;
    containIntrinsicHeight?: Length;
    containIntrinsicInlineSize?: Length;
    containIntrinsicSize?: Length;
    containIntrinsicWidth?: Length;
    flexBasis?: Length;
    height?: Length;
    inlineSize?: Length;
    maxBlockSize?: Length;
    maxHeight?: Length;
    maxInlineSize?: Length;
    maxWidth?: Length;
    minBlockSize?: Length;
    minHeight?: Length;
    minInlineSize?: Length;
    minWidth?: Length;
    perspective?: Length;
    width?: Length;

    // Space around and between boxes
    columnGap?: Length;
    gap?: Length;
    gridColumnGap?: Length;
    gridGap?: Length;
    gridRowGap?: Length;
    margin?: Length;
    marginBlock?: Length;
    marginBlockEnd?: Length;
    marginBlockStart?: Length;
    marginBottom?: Length;
    marginInline?: Length;
    marginInlineEnd?: Length;
    marginInlineStart?: Length;
    marginLeft?: Length;
    marginRight?: Length;
    marginTop?: Length;
    overflowClipMargin?: Length;
    padding?: Length;
    paddingBlock?: Length;
    paddingBlockEnd?: Length;
    paddingBlockStart?: Length;
    paddingBottom?: Length;
    paddingInline?: Length;
    paddingInlineEnd?: Length;
    paddingInlineStart?: Length;
    paddingLeft?: Length;
    paddingRight?: Length;
    paddingTop?: Length;
    rowGap?: Length;
    scrollMargin?: Length;
    scrollMarginBlock?: Length;
    scrollMarginBlockEnd?: Length;
    scrollMarginBlockStart?: Length;
    scrollMarginBottom?: Length;
    scrollMarginInline?: Length;
    scrollMarginInlineEnd?: Length;
    scrollMarginInlineStart?: Length;
    scrollMarginLeft?: Length;
    scrollMarginRight?: Length;
    scrollMarginTop?: Length;
    scrollPadding?: Length;
    scrollPaddingBlock?: Length;
    scrollPaddingBlockEnd?: Length;
    scrollPaddingBlockStart?: Length;
    scrollPaddingBottom?: Length;
    scrollPaddingInline?: Length;
    scrollPaddingInlineEnd?: Length;
    scrollPaddingInlineStart?: Length;
    scrollPaddingLeft?: Length;
    scrollPaddingRight?: Length;
    scrollPaddingTop?: Length;
    shapeMargin?: Length;

    // Placement and grid tracks
    bottom?: Length;
    gridAutoColumns?: Length;
    gridAutoRows?: Length;
    gridTemplateColumns?: Length;
    gridTemplateRows?: Length;
    inset?: Length;
    insetBlock?: Length;
    insetBlockEnd?: Length;
    insetBlockStart?: Length;
    insetInline?: Length;
    insetInlineEnd?: Length;
    insetInlineStart?: Length;
    left?: Length;
    right?: Length;
    top?: Length;

    // Text
    fontSize?: Length;
    letterSpacing?: Length;
    textDecorationThickness?: Length;
    textIndent?: Length;
    textUnderlineOffset?: Length;
    wordSpacing?: Length;

    // Borders, outlines and the rest
    backgroundSize?: Length;
    borderBlockEndWidth?: Length;
    borderBlockStartWidth?: Length;
    borderBlockWidth?: Length;
    borderBottomLeftRadius?: Length;
    borderBottomRightRadius?: Length;
    borderBottomWidth?: Length;
    borderEndEndRadius?: Length;
    borderEndStartRadius?: Length;
    borderInlineEndWidth?: Length;
    borderInlineStartWidth?: Length;
    borderInlineWidth?: Length;
    borderLeftWidth?: Length;
    borderRadius?: Length;
    borderRightWidth?: Length;
    borderSpacing?: Length;
    borderStartEndRadius?: Length;
    borderStartStartRadius?: Length;
    borderTopLeftRadius?: Length;
    borderTopRightRadius?: Length;
    borderTopWidth?: Length;
    borderWidth?: Length;
    columnRuleWidth?: Length;
    columnWidth?: Length;
    maskSize?: Length;
    outlineOffset?: Length;
    outlineWidth?: Length;
    scrollbarWidth?: Length;
  }
}
