// @vitest-environment happy-dom
// The renderer writes an inline style's numbers as they are, and the browser drops a length
// without its unit. The type checks below fail `npm run typecheck` once the style type lets one through.
import { afterEach, describe, expect, expectTypeOf, test } from 'vitest';
import { cleanup, render } from '@testing-library/preact';
import type { CSSProperties, DOMCSSProperties } from 'preact';

// Style properties whose names mark them as lengths, found among every name the style type has;
// a few of them also take a bare number that CSS reads without a unit.
type LengthName =
  | 'width'
  | 'height'
  | 'gap'
  | 'top'
  | 'right'
  | 'bottom'
  | 'left'
  | 'perspective'
  | `${'margin' | 'padding' | 'inset' | 'scrollMargin' | 'scrollPadding'}${string}`
  | `${string}${'Width' | 'Height' | 'Size' | 'Radius' | 'Offset' | 'Spacing' | 'Gap' | 'Indent' | 'Basis' | 'Thickness' | 'Margin'}`
  | `grid${'Template' | 'Auto'}${'Columns' | 'Rows'}`;
type Unitless = 'lineHeight' | 'tabSize' | 'strokeWidth' | 'borderImageWidth' | `webkit${string}`;
type LengthProperty = Exclude<Extract<keyof DOMCSSProperties, LengthName>, Unitless>;
/** The length properties whose type still takes any number. */
type TakingNumbers = { [K in LengthProperty]-?: number extends CSSProperties[K] ? K : never }[LengthProperty];

afterEach(cleanup);

describe('inline styles', () => {
  test('the style type refuses a length without its unit, on an element too', () => {
    expectTypeOf({ gap: 14 }).not.toExtend<CSSProperties>();
    expectTypeOf({ width: 120 }).not.toExtend<CSSProperties>();
    expectTypeOf({ marginTop: 12 }).not.toExtend<CSSProperties>();
    expectTypeOf({ minWidth: 640 }).not.toExtend<CSSProperties>();
    expectTypeOf({ fontSize: 20, borderRadius: '12px' }).not.toExtend<CSSProperties>();
    expectTypeOf({ paddingInlineStart: 8 }).not.toExtend<CSSProperties>();
    expectTypeOf({ maxInlineSize: 320 }).not.toExtend<CSSProperties>();
    expectTypeOf({ scrollMarginTop: 60 }).not.toExtend<CSSProperties>();
    expectTypeOf({ gridTemplateColumns: 3 }).not.toExtend<CSSProperties>();
    expectTypeOf({ borderSpacing: 4 }).not.toExtend<CSSProperties>();
    expectTypeOf<TakingNumbers>().toEqualTypeOf<never>();
    // @ts-expect-error a bare number for a length
    expect(() => render(<div style={{ gap: 14 }} />)).not.toThrow();
    // @ts-expect-error a bare number for a logical length
    expect(() => render(<div style={{ marginInlineStart: 14 }} />)).not.toThrow();
  });

  test('lengths with units, a bare zero and unit-less numbers pass the type and reach the page', () => {
    const style: CSSProperties = {
      gap: '14px',
      width: '120px',
      margin: 0,
      opacity: 0.5,
      fontWeight: 700,
      lineHeight: 1.2,
      tabSize: 4,
    };
    const drawn = render(<div style={style} />).container.querySelector('div')!.style;
    expect([drawn.gap, drawn.width, drawn.margin, drawn.opacity, drawn.fontWeight, drawn.lineHeight]).toEqual([
      '14px',
      '120px',
      '0px',
      '0.5',
      '700',
      '1.2',
    ]);
  });
});
