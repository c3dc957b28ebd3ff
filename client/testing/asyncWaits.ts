// Found-by queries and waitFor give up after one second by default, which a first render
// can take on a busy two-core machine. They wait on a condition, so a longer limit costs
// nothing when the condition comes in time; it stays under the 5 s limit of a test.
import { configure } from '@testing-library/preact';

configure({ asyncUtilTimeout: 4000 });
