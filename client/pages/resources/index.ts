import type { AreaPages } from '../../frame';
import type { PAGE_KEYS } from './routes';
import { BudgetPage } from './BudgetPage';
import { ContactsPage } from './ContactsPage';
import { FilesPage } from './FilesPage';
import { RisksAndDecisionsPage } from './RisksAndDecisionsPage';
import { VendorsPage } from './VendorsPage';

export const PAGES: AreaPages<(typeof PAGE_KEYS)[number]> = {
  vendors: VendorsPage,
  budget: BudgetPage,
  risks: RisksAndDecisionsPage,
  contacts: ContactsPage,
  files: FilesPage,
};
