import { BudgetPage } from './BudgetPage';
import { ContactsPage } from './ContactsPage';
import { FilesPage } from './FilesPage';
import { RisksAndDecisionsPage } from './RisksAndDecisionsPage';
import { VendorsPage } from './VendorsPage';

export const PAGES = {
  vendors: VendorsPage,
  budget: BudgetPage,
  risks: RisksAndDecisionsPage,
  contacts: ContactsPage,
  files: FilesPage,
};
