-- Each product's latest kept month up to a month, found newest first along the index: the
-- moving-average reports start from it without reading every month a product kept again.
CREATE DESCENDING INDEX IX_PRODUCT_COST_MONTH_DESC ON product_cost_month(pcm_pr_no, pcm_month);
