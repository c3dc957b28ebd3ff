// The renderer writes a number into an inline style as it is, without "px": the browser then
// drops `{ gap: 14 }` and keeps the stylesheet's value. A length in an inline style is therefore
// written with its unit ("14px"); a bare zero needs none. Numbers stay allowed where CSS reads
// them without a unit (opacity, flex, font weight, line height…).
import 'preact';

type Length = string | 0 | null | undefined;

declare module 'preact' {
  interface CSSProperties {
    width?: Length;
    height?: Length;
    minWidth?: Length;
    minHeight?: Length;
    maxWidth?: Length;
    maxHeight?: Length;
    inlineSize?: Length;
    blockSize?: Length;
    flexBasis?: Length;

    margin?: Length;
    marginTop?: Length;
    marginRight?: Length;
    marginBottom?: Length;
    marginLeft?: Length;
    marginBlock?: Length;
    marginInline?: Length;
    padding?: Length;
    paddingTop?: Length;
    paddingRight?: Length;
    paddingBottom?: Length;
    paddingLeft?: Length;
    paddingBlock?: Length;
    paddingInline?: Length;
    gap?: Length;
    rowGap?: Length;
    columnGap?: Length;

    top?: Length;
    right?: Length;
    bottom?: Length;
    left?: Length;
    inset?: Length;

    fontSize?: Length;
    letterSpacing?: Length;
    wordSpacing?: Length;
    textIndent?: Length;

    borderRadius?: Length;
    borderTopLeftRadius?: Length;
    borderTopRightRadius?: Length;
    borderBottomLeftRadius?: Length;
    borderBottomRightRadius?: Length;
    borderWidth?: Length;
    borderTopWidth?: Length;
    borderRightWidth?: Length;
    borderBottomWidth?: Length;
    borderLeftWidth?: Length;
    outlineWidth?: Length;
    outlineOffset?: Length;
  }
}
