// The leads' money view: tiles, the total and currency, category cards and the export.
import { useRef, useState } from 'preact/hooks';
import type { VNode } from 'preact';
import { budgetItemCost, budgetSummary, dateFormatter, formatMoney, type BudgetItem } from '../../model';
import { downloadFile, EmptyState, toCsv, useEvent, useGrowingList, NO_WRAP } from '../../frame';
import { budgetCategories, budgetCsvRows, categoryBar, dueChip, newBudgetItem, sortedBudgetItems } from './budget';
import type { BudgetCategory } from './budget';
import { BudgetItemForm } from './BudgetItemForm';

const ROWS_STEP = 30;

export function BudgetPage() {
  const { s, st, lead } = useEvent();
  const [editing, setEditing] = useState<Partial<BudgetItem> | null>(null);
  const items = sortedBudgetItems(s);
  // Hundreds of items draw their first rows, in page order, and more as the reader scrolls.
  const { shown, more } = useGrowingList(items, ROWS_STEP);
  if (!lead) return <EmptyState>The budget is visible to coordinators.</EmptyState>;

  const drawn = budgetCategories(shown);
  const totals = budgetSummary(s);
  const currency = s.meta.currency;
  const money = (n: number | null | undefined) => formatMoney(n, currency);
  const exportCsv = () => downloadFile('budget.csv', toCsv(budgetCsvRows(items, s.meta.tz)), 'text/csv');

  return (
    <div class="col">
      <div class="top row">
        <h1 class="grow">Budget</h1>
        <button type="button" class="btn pri" onClick={() => setEditing(newBudgetItem(items))}>
          + Item
        </button>
        <button type="button" class="btn" onClick={exportCsv}>
          Export
        </button>
      </div>
      <div class="grid g4">
        <Tile label="Total Budget" value={money(totals.total)} />
        <Tile label="Committed" value={money(totals.committed)} />
        <Tile label="Paid" value={money(totals.paid)} />
        <Tile label="Outstanding" value={money(totals.outstanding)} />
        <Tile label="Remaining Budget" value={money(totals.remaining)} bad={totals.remaining < 0} />
      </div>
      <div class="card row" style={{ flexWrap: 'wrap' }}>
        <SavedOnChange
          label="Total Budget"
          type="number"
          opened={s.meta.budgetTotal ?? 0}
          read={(text) => (text.trim() === '' || !Number.isFinite(Number(text)) ? 0 : Number(text))}
          save={(budgetTotal) => void st.patch('meta', 'main', { budgetTotal })}
        />
        <SavedOnChange
          label="Currency"
          maxLength={3}
          opened={s.meta.currency || 'USD'}
          read={(text) => text.toUpperCase()}
          save={(currency) => void st.patch('meta', 'main', { currency })}
        />
      </div>
      {budgetCategories(items).map((c) => {
        const rows = drawn.find((d) => d.name === c.name)?.items ?? [];
        // The marker goes after the last drawn row, so the rows below come as it nears the view.
        const last = rows.length > 0 && rows.at(-1) === shown.at(-1);
        return (
          <CategoryCard
            key={c.name}
            c={c}
            rows={rows}
            more={last ? more : null}
            money={money}
            onOpen={(b) => setEditing({ ...b })}
          />
        );
      })}
      {editing && <BudgetItemForm b={editing} onClose={() => setEditing(null)} />}
    </div>
  );
}

/** A category's header and bar, and of its rows those drawn so far (`rows`), followed by `more`. */
function CategoryCard(props: {
  c: BudgetCategory;
  rows: readonly BudgetItem[];
  more: VNode | null;
  money: (n: number | null | undefined) => string;
  onOpen: (b: BudgetItem) => void;
}) {
  const { s } = useEvent();
  const { c, money, rows } = props;
  const bar = categoryBar(c);
  const day = dateFormatter();
  const now = Date.now();
  const vendorName = (id: string | null | undefined) => {
    const v = id ? s.vendor[id] : undefined;
    return v && !v.del ? v.name : '';
  };
  return (
    <div class="card col" data-category={c.name}>
      <div class="row">
        <h2 class="grow">{c.name}</h2>
        <span>
          {money(c.cost)} of {money(c.planned)}
        </span>
      </div>
      <div class="bar" role="progressbar" aria-label={c.name} aria-valuenow={Math.round(bar.pct)}>
        <div class="i" style={{ width: `${bar.pct}%`, background: bar.over ? 'var(--bad)' : undefined }} />
      </div>
      {rows.length > 0 && (
        <div class="scroll-x" tabIndex={0} role="region" aria-label={`${c.name} items`}>
          <table class="t">
            <tbody>
              {rows.map((b) => {
                const due = dueChip(b, now);
                return (
                  // A click anywhere on the row opens the item; its name is a button, whose Enter click bubbles here.
                  <tr key={b.id} style={{ cursor: 'pointer' }} onClick={() => props.onOpen(b)}>
                    <td style={{ minWidth: '140px' }}>
                      <button type="button" class="name-btn">
                        {b.label}
                      </button>
                      {vendorName(b.vendorId) && <div class="small muted">{vendorName(b.vendorId)}</div>}
                    </td>
                    <td style={NO_WRAP}>Planned {money(b.planned)}</td>
                    <td style={NO_WRAP}>Cost {money(budgetItemCost(b))}</td>
                    <td style={NO_WRAP}>Paid {money(b.paid)}</td>
                    <td style={NO_WRAP}>
                      {due && <span class={due.late ? 'chip bad' : 'chip'}>Due {day(due.at)}</span>}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
          {props.more}
        </div>
      )}
    </div>
  );
}

function Tile(props: { label: string; value: string; bad?: boolean }) {
  return (
    <div class={props.bad ? 'stat bad' : 'stat'}>
      <b>{props.value}</b>
      <span>{props.label}</span>
    </div>
  );
}

/**
 * A field edited in place that shows the value of the moment the page opened
 * and saves when it loses focus, only when its value differs from the one it
 * opened with or last saved: passing through it must not undo another lead's
 * newer value.
 */
function SavedOnChange<T extends string | number>(props: {
  label: string;
  opened: T;
  read: (text: string) => T;
  save: (value: T) => void;
  type?: 'number';
  maxLength?: number;
}) {
  const last = useRef(props.opened);
  const [shown] = useState(() => String(props.opened));
  return (
    <label class="f">
      {props.label}
      <input
        class="in"
        type={(props.type ?? 'text') as 'text'}
        maxLength={props.maxLength}
        defaultValue={shown}
        onBlur={(e) => {
          const value = props.read((e.currentTarget as HTMLInputElement).value);
          if (value === last.current) return;
          last.current = value;
          props.save(value);
        }}
      />
    </label>
  );
}
