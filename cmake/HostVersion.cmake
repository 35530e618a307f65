# The host's version block: the company and product names name the folder of the local database and secure
# storage, so they stay the same from one release to the next.
set(ZORVI_COMPANY_NAME "Zorvi Academy" CACHE STRING "Company name of the host's version block; names the data folder")
set(ZORVI_PRODUCT_NAME "zorvi_school_app" CACHE STRING "Product name of the host's version block; names the data folder")
set(ZORVI_LEGAL_COPYRIGHT "Copyright (C) Zorvi Academy" CACHE STRING "Legal notice of the host's version block")
